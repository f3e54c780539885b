#include "ui/main_form.h"

#include "engine/eval.h"
#include "fields/field_table.h"
#include "fields/number_text.h"
#include "glview/setup_gl.h"
#include "input/drag_handlers.h"
#include "platform/mouse_events.h"
#include "platform/pointer.h"
#include "platform/window_manager.h"
#include "plot/pick.h"
#include "render/axes_overlay.h"
#include "render/scene.h"
#include "ui/about_dialog.h"
#include "ui/axes_glyphs.h"
#include "ui/formula_box.h"
#include "ui/information_icon.h"
#include "ui/labeled_edit.h"
#include "ui/normal_geometry.h"
#include "ui/speed_button.h"
#include "ui/stale_focus_filter.h"
#include "ui/status_line.h"
#include "ui/view_keys.h"
#include "ui_main_form.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <string>

namespace morlaine {

namespace {

// The normal window of the stored layout: outer place 143, 124; outer size 807 x 607 with
// a client area of 799 x 561 below the menu bar.
constexpr QPoint StoredPosition(143, 124);
constexpr QSize StoredClientArea(799, 561);

// The status line's words when the memory of the sampling or of a frame cannot be had.
QString OutOfMemoryText() {
    return QStringLiteral("Memoire insuffisante.");
}

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The position, in screen pixels, of the mouse event a handler of sender runs for, given
// at (x, y) in sender's units: the window system's own, as recorded when the event came in,
// so that no rounding to the toolkit's scaled units moves it. The widget's position mapped
// is the fallback, for an event the record does not match.
TMouseWarp::Point EventPoint(const QWidget *sender, int x, int y) {
    TMouseWarp::Point mapped;
    platform::ScreenPositionOf(sender, x, y, mapped.X, mapped.Y);
    TMouseWarp::Point recorded;
    // (x, y) were rounded to whole units: up to half a unit off, in pixels.
    const int slack = static_cast<int>(std::ceil(sender->devicePixelRatioF())) + 1;
    if (platform::EventPosition(recorded.X, recorded.Y) &&
        std::abs(recorded.X - mapped.X) <= slack && std::abs(recorded.Y - mapped.Y) <= slack)
        return recorded;
    return mapped;
}

// A control's three mouse events bound to the window's three handlers of them.
using MouseHandler = void (TMainForm::*)(QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                         int);
template <class Sender>
void BindMouse(TMouseEvents<Sender> &events, TMainForm *form, MouseHandler down, MouseHandler move,
               MouseHandler up) {
    const auto bind = [form](MouseHandler handler) {
        return [form, handler](Sender *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                               int x, int y) { (form->*handler)(sender, button, shift, x, y); };
    };
    events.OnMouseDown = bind(down);
    events.OnMouseMove = bind(move);
    events.OnMouseUp = bind(up);
}

// The value under the pointer's text: "x = X   y = Y   F = VALUE", each number in the
// fields' number text without its leading blanks.
QString PointerValueText(double x, double y, double value) {
    const auto number = [](double v) { return QString::fromStdString(FormatReal(v)).trimmed(); };
    return QStringLiteral("x = %1   y = %2   F = %3").arg(number(x), number(y), number(value));
}

} // namespace

// What the drag handlers need of the window: camera, view, resampling and the fields' texts.
class TMainForm::DragHost final : public TDragHost {
public:
    explicit DragHost(TMainForm &form) : Form(form) {}
    virtual ~DragHost() = default;

    void SetupCamera() override { Form.SetupCamera(); }
    void Redraw() override { Form.SetupGL()->Redraw(); }
    void ComputeSurface() override { Form.ComputeSurface(); }
    const FieldRow *FieldOf(const QWidget *widget) const override { return Form.FieldOf(widget); }
    std::string FieldText(const QWidget *field) const override {
        const auto *edit = qobject_cast<const QLineEdit *>(field);
        return edit != nullptr ? edit->text().toStdString() : std::string();
    }
    void SetFieldText(QWidget *field, const std::string &text) override {
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setText(QString::fromStdString(text));
    }
    void RepaintField(QWidget *field) override { field->repaint(); }

private:
    TMainForm &Form;
};

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainForm>()),
      plot_(std::make_unique<PlotState>()), dragHost_(std::make_unique<DragHost>(*this)),
      drags_(std::make_unique<TDragHandlers>(*plot_, PointerWarp, *dragHost_)),
      normalGeometry_(new TNormalGeometry(*this)), axes_(std::make_unique<AxesOverlay>()) {
    // The stored layout: the window's own settings, then the controls in stored order.
    ui_->setupUi(this);
    ui_->SpeedButton1->setIcon(InformationIcon());
    ui_->SpeedButton1->setIconSize(QSize(20, 20));
    setWindowIcon(InformationIcon());
    ui_->Label1->adjustSize(); // labels are sized to their text
    ui_->Label2->adjustSize();
    for (size_t i = 0; i < FieldTable.size(); ++i) {
        fields_[i] = Field(FieldTable[i].Name);
        fields_[i]->PlaceLabel();
    }
    CreateSetupGL();
    WireEvents();
    // The plot's defaults and the tracker, whatever becomes of the view's context.
    SetupPlotDefaults(*plot_);
    PointerWarp.Init();
    new TViewKeys(*this); // the view's keys, owned by the window
    // Alignments applied as at load, so that sizes are sensible before the first show.
    layout()->activate();
    centralWidget()->layout()->activate();

    // Reading complete: the view's load notification makes the context and raises OnInit,
    // OnResize and a first draw; then the window's create event.
    setupGL_->Loaded();
    FormCreate(this);

    // A window destroyed from outside leaves nothing to show: the program ends as a close
    // ends it.
    platform::WatchDestroyFromOutside(this, [this] { close(); });
}

TMainForm::~TMainForm() {
    destroying_ = true;
    // The view gives up its context while every window still exists.
    setupGL_->ReleaseContext(this);
}

void TMainForm::CreateSetupGL() {
    setupGL_ = new TSetupGL(this);
    setupGL_->setObjectName(QStringLiteral("SetupGL"));
    setupGL_->SetProfondeurCouleur(t24bits);
    setupGL_->SetProfondeurTampon(t24bits);
    setupGL_->SetProfondeurStencil(t16bits);
    setupGL_->SetProfondeurAccum(t16bits);
    setupGL_->UtiliserDoubleTampon = true;
    setupGL_->UtiliserStencilTampon = false;
    setupGL_->UtiliserAccumulationTampon = false;
    setupGL_->FormatPixels = TFormatPixels{pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL};
    // The view never takes the focus, so clicking it never ends an entry; it fills what
    // the toolbar, the parameter panel and the status bar leave free, never less than 1
    // pixel high.
    setupGL_->setFocusPolicy(Qt::NoFocus);
    setupGL_->setMinimumSize(1, 1);
    // Moves with no button down reach the view too, for the value under the pointer.
    setupGL_->setMouseTracking(true);
    setupGL_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui_->ViewRow->insertWidget(0, setupGL_, 1);
}

void TMainForm::WireEvents() {
    setupGL_->OnInit = [this](TSetupGL *sender) { SetupGLInit(sender); };
    setupGL_->OnResize = [this](TSetupGL *sender) { SetupGLResize(sender); };
    setupGL_->OnDraw = [this](TSetupGL *sender) { SetupGLDraw(sender); };
    BindMouse<TSetupGL>(*setupGL_, this, SetupGLMouseDown, SetupGLMouseMove, SetupGLMouseUp);

    const auto onClick = [this](QAbstractButton *button, void (TMainForm::*handler)(QObject *)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { (this->*handler)(button); });
    };
    onClick(ui_->SpeedButton1, &TMainForm::HelpAbout);
    onClick(ui_->TexButton, &TMainForm::TexButtonClick);
    onClick(ui_->FaceButton, &TMainForm::FaceButtonClick);
    onClick(ui_->WireButton, &TMainForm::FaceButtonClick);
    onClick(ui_->FaceWireButton, &TMainForm::FaceButtonClick);
    onClick(ui_->LightButton, &TMainForm::LightButtonClick);
    onClick(ui_->DynaChg, &TMainForm::DynaChgClick);
    onClick(ui_->SpeedButton2, &TMainForm::SpeedButton2Click);
    onClick(ui_->ResizeButton, &TMainForm::ResizeButtonClick);
    onClick(ui_->AxesButton, &TMainForm::AxesButtonClick);
    connect(ui_->HelpAboutItem, &QAction::triggered, this,
            [this] { HelpAbout(ui_->HelpAboutItem); });
    connect(ui_->Quit1, &QAction::triggered, this, [this] { Quit1Click(ui_->Quit1); });

    TFormulaBox *formula = ui_->Formula;
    formula->OnExit = [this](QWidget *sender) { FormulaExit(sender); };
    formula->OnKeyPress = [this](QWidget *sender, char &key, bool shift) {
        KeyPress(sender, key, shift);
    };
    for (TLabeledEdit *edit : fields_) {
        edit->OnExit = [this](QWidget *sender) { GUIvaluesChg(sender); };
        edit->OnKeyPress = [this](QWidget *sender, char &key, bool shift) {
            KeyPress(sender, key, shift);
        };
        BindMouse<QWidget>(*edit, this, EditMouseDown, EditMouseMove, EditMouseUp);
    }

    // The toolbar is resized by the window's layout: its resize keeps DynaChg at its end.
    ui_->SpeedBar->installEventFilter(this);
    // The pointer leaving the view empties the value under the pointer.
    setupGL_->installEventFilter(this);
    if (QLabel *panel = ui_->StatusLine->Panel(1))
        panel->setAccessibleName(QStringLiteral("Value under the pointer"));
}

// ---- Controls ---------------------------------------------------------------------------

TFormulaBox *TMainForm::Formula() const {
    return ui_->Formula;
}
TStatusLine *TMainForm::StatusLine() const {
    return ui_->StatusLine;
}
QWidget *TMainForm::SpeedBar() const {
    return ui_->SpeedBar;
}
QWidget *TMainForm::Panel1() const {
    return ui_->Panel1;
}
TSpeedButton *TMainForm::DynaChg() const {
    return ui_->DynaChg;
}

TSpeedButton *TMainForm::Button(std::string_view name) const {
    return ui_->SpeedBar->findChild<TSpeedButton *>(FromStd(name), Qt::FindDirectChildrenOnly);
}

TLabeledEdit *TMainForm::Field(std::string_view name) const {
    return ui_->Panel1->findChild<TLabeledEdit *>(FromStd(name), Qt::FindDirectChildrenOnly);
}

const FieldRow *TMainForm::FieldOf(const QWidget *field) const {
    for (size_t i = 0; i < FieldTable.size(); ++i) {
        if (field != nullptr && fields_[i] == field)
            return &FieldTable[i];
    }
    return nullptr;
}

void TMainForm::SetStatus(const QString &text) {
    ui_->StatusLine->SetPanelText(0, text);
    frameHidesStatus_ = false;
}

QString TMainForm::Status() const {
    return ui_->StatusLine->PanelText(0);
}

QString TMainForm::PointerValue() const {
    return ui_->StatusLine->PanelText(1);
}

void TMainForm::HidePointerValue() {
    pointerValueHidden_ = true;
    ui_->StatusLine->SetPanelText(1, QString());
}

void TMainForm::ShowPointerValue() {
    QString text;
    // The window system's own pixel of the pointer: a mouse event's position in the
    // toolkit's units may be a pixel off at a scale of 2 or more. It is asked for only when
    // a pick may run: never during a drag, after a key turn, with nothing drawn (no context,
    // or a frame that lacked memory), or with the pointer off the view; nor with a button
    // down.
    TMouseWarp::Point pointer, origin;
    bool buttonHeld = false;
    if (!PointerWarp.Active && !pointerValueHidden_ && setupGL_->ContextReady() &&
        !FrameLackedMemory() && setupGL_->underMouse() &&
        platform::PointerState(pointer.X, pointer.Y, buttonHeld) && !buttonHeld &&
        platform::ScreenPositionOf(setupGL_, 0, 0, origin.X, origin.Y)) {
        const qreal ratio = setupGL_->devicePixelRatioF();
        const ViewSize view{qRound(setupGL_->width() * ratio), qRound(setupGL_->height() * ratio)};
        const int column = pointer.X - origin.X, row = pointer.Y - origin.Y;
        SurfacePoint hit;
        if (column >= 0 && column < view.Width && row >= 0 && row < view.Height &&
            PickPixel(*plot_, CameraOf(*plot_, view), column, row, hit))
            text = PointerValueText(hit.X, hit.Y, FormulaValueAt(*plot_, hit.X, hit.Y).Value);
    }
    ui_->StatusLine->SetPanelText(1, text);
}

// ---- Operations -------------------------------------------------------------------------

void TMainForm::ComputeSurface() {
    SetStatus(QStringLiteral("Computing..."));
    const SampleResult result = SampleSurface(*plot_);
    lacksMemory_ = result.OutOfMemory;
    if (result.OutOfMemory) {
        SetStatus(OutOfMemoryText());
        setupGL_->Redraw();
        return;
    }
    SetStatus(FromStd(StatusMessage(result.Status)));
    SetupCamera();
    setupGL_->Redraw();
    ++sampleRuns_;
}

void TMainForm::RefreshFields() {
    for (size_t i = 0; i < FieldTable.size(); ++i)
        fields_[i]->setText(QString::fromStdString(FieldText(FieldTable[i], *plot_)));
}

void TMainForm::ApplyDisplaySwitches() {
    // The view's context is made current here: another context may have been current since
    // the view last drew.
    if (setupGL_->MakeCurrent())
        morlaine::ApplyDisplaySwitches(*plot_);
}

void TMainForm::SetupCamera() {
    if (!setupGL_->MakeCurrent())
        return; // no context: nothing to project
    morlaine::SetupCamera(*plot_, setupGL_->width(), setupGL_->height());
}

void TMainForm::AutoFitZ() {
    // A degenerate fit (a constant surface, no valid sample) keeps the user's range.
    FitZRange(*plot_);
    RefreshFields();
    SetupCamera();
    setupGL_->Redraw();
}

void TMainForm::ShowMaximizedAtStart() {
    // The stored layout's place on the screen, and its client area below the menu bar:
    // with a window manager's frame around it the window comes to about the stored outer
    // size.
    normalGeometry_->ShowMaximized(
        QRect(StoredPosition, StoredClientArea + QSize(0, menuBar()->sizeHint().height())));
}

QRect TMainForm::RestoreGeometry() const {
    return normalGeometry_->Normal();
}

void TMainForm::CreateAboutDialog() {
    if (aboutDlg_ == nullptr) {
        aboutDlg_ = new TaboutDlg(this);
        aboutDlg_->setAttribute(Qt::WA_QuitOnClose, false);
        aboutDlg_->installEventFilter(this);
    }
}

// ---- Window events ----------------------------------------------------------------------

void TMainForm::FormCreate(QObject * /*sender*/) {
    ui_->Formula->setPlainText(
        QString::fromLatin1(plot_->FormulaText.View().data(), plot_->FormulaText.Length));
    CompileFormula(plot_->FormulaText.View(), plot_->Code);
    plot_->DynamicChange = true;
    FormResize(this);
    RefreshFields();
    ComputeSurface();
}

void TMainForm::FormPaint(QObject * /*sender*/) {
    if (!destroying_)
        setupGL_->Redraw();
}

void TMainForm::FormResize(QObject * /*sender*/) {
    QWidget *button = ui_->DynaChg;
    button->move(ui_->SpeedBar->width() - button->width() - 4, button->y());
}

void TMainForm::Quit1Click(QObject * /*sender*/) {
    close();
}

void TMainForm::HelpAbout(QObject * /*sender*/) {
    CreateAboutDialog();
    aboutDlg_->show();
    aboutDlg_->raise();
    aboutDlg_->activateWindow();
}

bool TMainForm::event(QEvent *event) {
    // Hints are shown as tooltips only; panel 0 belongs to the program's status texts.
    if (event->type() == QEvent::StatusTip)
        return true;
    // A hidden or deactivated window gets no button release: a drag in progress ends here.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
        drags_->EndDrag();
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui_->SpeedBar && event->type() == QEvent::Resize)
        FormResize(this);
    if (watched == setupGL_ && event->type() == QEvent::Leave)
        ui_->StatusLine->SetPanelText(1, QString());
    // The About box closed: the keyboard goes back to the control that had it, also where
    // no window manager hands the focus on.
    if (watched == aboutDlg_ && event->type() == QEvent::Hide && !destroying_ && isVisible() &&
        (QApplication::activeWindow() == nullptr || QApplication::activeWindow() == aboutDlg_))
        activateWindow();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::paintEvent(QPaintEvent *event) {
    QMainWindow::paintEvent(event);
    // The toolkit also paints the window behind every repaint of a child control (a
    // blinking caret, a pressed button); only a paint that reaches the view redraws it.
    const QRect view(setupGL_->mapTo(this, QPoint(0, 0)), setupGL_->size());
    if (event->region().intersects(view))
        FormPaint(this);
}

void TMainForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FormResize(this);
}

// ---- The view ---------------------------------------------------------------------------

void TMainForm::SetupGLInit(TSetupGL * /*sender*/) {
    // The plot's defaults and the tracker are set with the window, before the context.
    ApplyFixedGLState();
}

void TMainForm::SetupGLResize(TSetupGL *sender) {
    if (sender->height() == 0)
        sender->resize(sender->width(), 1);
    // The viewport is in device pixels; the aspect ratio is the same either way.
    const qreal ratio = sender->devicePixelRatioF();
    SetupViewport(qRound(sender->width() * ratio), qRound(sender->height() * ratio));
    SetupCamera();
}

void TMainForm::SetupGLDraw(TSetupGL *sender) {
    if (plot_->ShowAxes) {
        // Glyphs once per font and scale.
        const double ratio = sender->devicePixelRatioF();
        if (glyphs_ == nullptr || glyphs_->Scale != ratio || glyphsFont_ != font()) {
            glyphs_ = std::make_unique<GlyphAtlas>(MakeGlyphAtlas(font(), ratio));
            glyphsFont_ = font();
            axes_->UseGlyphs(glyphs_.get());
        }
    }
    morlaine::SetupGLDraw(*plot_, axes_.get());
    // A frame without memory covers the status with its message until a frame draws again.
    if (FrameLackedMemory() && !frameHidesStatus_) {
        const QString hidden = Status();
        SetStatus(OutOfMemoryText());
        hiddenStatus_ = hidden;
        frameHidesStatus_ = true;
    } else if (!FrameLackedMemory() && frameHidesStatus_) {
        SetStatus(hiddenStatus_);
    }
    // The picture may have changed under the pointer.
    if (!destroying_)
        ShowPointerValue();
}

template <DragKind Kind, MouseAction Action>
void TMainForm::DragMouse(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers /*shift*/,
                          int x, int y) {
    drags_->Mouse(Kind, Action, sender, button, EventPoint(sender, x, y));
    if constexpr (Kind == DragKind::View)
        FollowPointerValue(Action, button);
}

void TMainForm::FollowPointerValue(MouseAction action, Qt::MouseButton button) {
    switch (action) {
    case MouseAction::Down:
        ui_->StatusLine->SetPanelText(1, QString());
        break;
    case MouseAction::Move:
        if (button != Qt::NoButton) {
            ui_->StatusLine->SetPanelText(1, QString());
            break;
        }
        pointerValueHidden_ = false;
        ShowPointerValue();
        break;
    case MouseAction::Up:
        // The drag has turned the picture under the pointer.
        ShowPointerValue();
        break;
    }
}

// ---- Formula and fields -----------------------------------------------------------------

void TMainForm::TakeFocusBack(QWidget *control) {
    returningFocus_ = true;
    control->setFocus(Qt::OtherFocusReason);
    returningFocus_ = false;
    if (QAccessible::isActive() && QApplication::focusWidget() == control)
        ArmStaleFocusFilter();
}

void TMainForm::FormulaExit(QWidget * /*sender*/) {
    if (returningFocus_ || destroying_)
        return;
    TFormulaBox *box = ui_->Formula;
    // One byte per character, so that the compiler's error position is a caret position;
    // characters outside Latin-1 arrive as '?', which the compiler refuses.
    const QByteArray text = box->TypedText().left(MaxFormulaLength).toLatin1();
    const std::string_view source(text.constData(), static_cast<size_t>(text.size()));
    // Compiled aside: a failure leaves the formula in force untouched.
    morlaine::Code scratch;
    CompileFormula(source, scratch);
    SetStatus(FromStd(StatusMessage(Engine.EvalStatus)));
    if (Engine.EvalStatus == StatusOk) {
        plot_->FormulaText.Assign(source);
        plot_->Code = scratch;
        ComputeSurface();
    } else {
        // A failure of the ordering stage (a closing parenthesis that opens nothing, an item
        // no operand completes) puts the caret at the end of the text, not at the position
        // the compiler records for it.
        const bool positioned =
            Engine.EvalStatus != StatusCompileStack && Engine.EvalStatus != StatusPriority;
        box->SetCaret(positioned ? Engine.ErrorPosition : MaxFormulaLength);
        TakeFocusBack(box);
    }
}

void TMainForm::GUIvaluesChg(QWidget *sender) {
    if (returningFocus_ || destroying_)
        return;
    if (sender == nullptr || sender->metaObject() != &TLabeledEdit::staticMetaObject)
        return;
    const FieldRow *row = FieldOf(sender);
    if (row == nullptr)
        return;
    auto *edit = static_cast<TLabeledEdit *>(sender);
    const QByteArray text = edit->text().toUtf8();
    double value = 0;
    const bool accepted =
        ReadNumber(std::string_view(text.constData(), static_cast<size_t>(text.size())), value);
    if (accepted) {
        StoreFieldValue(*row, *plot_, value);
    } else {
        SetStatus(QStringLiteral("enter numeric value"));
        TakeFocusBack(edit);
    }
    KeepFieldInvariants(*plot_);
    RefreshFields(); // on a refusal this shows the old value again
    if (accepted)
        ComputeSurface();
}

QWidget *TMainForm::NextInTabOrder(QWidget *from, bool backwards) const {
    QWidget *candidate = from;
    do {
        candidate = backwards ? candidate->previousInFocusChain() : candidate->nextInFocusChain();
        if (candidate == nullptr)
            return nullptr;
        if (candidate != from && candidate->window() == from->window() &&
            (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && candidate->isEnabled() &&
            candidate->isVisibleTo(from->window()) && candidate->focusProxy() == nullptr)
            return candidate;
    } while (candidate != from);
    return nullptr;
}

void TMainForm::KeyPress(QWidget *sender, char &key, bool shift) {
    if (key != 13)
        return;
    if (QWidget *next = NextInTabOrder(sender, shift))
        next->setFocus(shift ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    key = 0;
}

// ---- Toolbar ----------------------------------------------------------------------------

void TMainForm::TexButtonClick(QObject * /*sender*/) {
    plot_->ColourBands = !plot_->ColourBands;
    ApplyDisplaySwitches();
    setupGL_->Redraw();
}

void TMainForm::LightButtonClick(QObject * /*sender*/) {
    plot_->Lighting = !plot_->Lighting;
    ApplyDisplaySwitches();
    setupGL_->Redraw();
}

void TMainForm::FaceButtonClick(QObject *sender) {
    // What each button of the face group shows; any other sender changes nothing.
    struct FaceChoice {
        QLatin1StringView Button;
        bool Faces;
        bool Wires;
    };
    static constexpr FaceChoice Choices[] = {
        {QLatin1StringView("FaceButton"), true, false},
        {QLatin1StringView("FaceWireButton"), true, true},
        {QLatin1StringView("WireButton"), false, true},
    };
    const QString name = sender != nullptr ? sender->objectName() : QString();
    for (const FaceChoice &choice : Choices) {
        if (name == choice.Button) {
            plot_->ShowFaces = choice.Faces;
            plot_->ShowWires = choice.Wires;
        }
    }
    setupGL_->Redraw();
}

void TMainForm::SpeedButton2Click(QObject * /*sender*/) {
    plot_->DrawMethod = (plot_->DrawMethod + 1) % 2;
    ui_->SpeedButton2->setText(QString::number(plot_->DrawMethod));
    setupGL_->Redraw();
}

void TMainForm::DynaChgClick(QObject * /*sender*/) {
    plot_->DynamicChange = !plot_->DynamicChange;
}

void TMainForm::ResizeButtonClick(QObject * /*sender*/) {
    AutoFitZ();
}

void TMainForm::AxesButtonClick(QObject * /*sender*/) {
    plot_->ShowAxes = !plot_->ShowAxes;
    setupGL_->Redraw();
}

} // namespace morlaine
