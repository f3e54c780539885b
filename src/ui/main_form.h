// The main window: owns the plot state, is built from its stored layout
// (main_form.ui) plus the OpenGL view, and handles every window event on the one
// user-interface thread, each handler running its work to the end.
//
// Construction, in order: the stored layout is read; the view SetupGL is created with its
// stored settings and events; the view's Loaded() creates the context and raises OnInit
// (SetupGLInit), OnResize (SetupGLResize) and a first draw (SetupGLDraw); then FormCreate.
// The About dialog is created afterwards by CreateAboutDialog (the program start does it,
// hidden), or on first use.
#pragma once

#include "fields/field_table.h"
#include "input/drag_handlers.h"
#include "input/mouse_warp.h"
#include "plot/plot_state.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <string_view>

namespace Ui {
class MainForm;
}

namespace morlaine {

class AxesOverlay;
struct GlyphAtlas;
class TaboutDlg;
class TFormulaBox;
class TLabeledEdit;
class TNormalGeometry;
class TSetupGL;
class TSpeedButton;
class TStatusLine;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    TMainForm(const TMainForm &) = delete;
    TMainForm &operator=(const TMainForm &) = delete;

    // ---- The model ------------------------------------------------------------------
    PlotState &Plot() { return *plot_; }
    const PlotState &Plot() const { return *plot_; }

    // ---- Controls by name -----------------------------------------------------------
    TFormulaBox *Formula() const;
    TStatusLine *StatusLine() const;
    TSetupGL *SetupGL() const { return setupGL_; }
    QWidget *SpeedBar() const;
    QWidget *Panel1() const;
    TSpeedButton *DynaChg() const;
    // A toolbar button by object name (SpeedButton1, TexButton, ... DynaChg), or nullptr.
    TSpeedButton *Button(std::string_view name) const;
    // A numeric field by object name (XminEdit, ... DEdit), or nullptr. The plot value it
    // maps to is its row of FieldTable (fields/field_table.h), found with FieldOf(field).
    TLabeledEdit *Field(std::string_view name) const;
    const FieldRow *FieldOf(const QWidget *field) const;
    TaboutDlg *AboutDialog() const { return aboutDlg_; }
    const TMouseWarp &Tracker() const { return PointerWarp; }

    // Status panel 0; each write replaces the whole text. A frame without memory shows
    // "Memoire insuffisante." there until a frame draws again, which shows the text back.
    void SetStatus(const QString &text);
    QString Status() const;

    // Status panel 1, the value under the pointer: x, y and the formula's value F at the
    // point of the drawn surface the pointer rests on ("x = 1.250   y = -3.000   F = 0.479",
    // in the fields' number text). Shown while the pointer moves over the view with no
    // button down; empty where the pointer's ray meets no surface, once the pointer has
    // left the view, and during any drag. After every frame of the view it is found again
    // for the pointer where it is.
    QString PointerValue() const;
    // Empties the value under the pointer until the pointer next moves over the view (a
    // key turns the view).
    void HidePointerValue();

    // Completed runs of ComputeSurface since construction.
    int SampleRuns() const { return sampleRuns_; }
    // Whether the last ComputeSurface could not have the sampler's memory.
    bool LacksMemory() const { return lacksMemory_; }

    // ---- Operations -----------------------------------------------------------------
    // "Computing...", sampling, status of the last sample, camera, redraw. When the sampler's
    // memory cannot be had (its first run alone can meet that: the memory, once had, is
    // kept), "Memoire insuffisante." and a redraw of the plot as it was.
    void ComputeSurface();
    // Writes every field's text from the plot state (no exit events).
    void RefreshFields();
    // The projection from the plot's camera and ranges for the view's current size.
    void SetupCamera();
    // The display switches (colour bands, lighting) as the view's OpenGL state.
    void ApplyDisplaySwitches();
    // Fits the z range to the last sampling, then fields, camera and redraw.
    void AutoFitZ();
    // Makes the hidden About dialog, once.
    void CreateAboutDialog();
    // Shows the window maximised over its screen, also where no window manager maximises
    // it. Un-maximising returns it to its normal place and size: the stored layout's
    // (at 143, 124, a client area of 799 x 561 below the menu bar) until the user moves or
    // resizes the normal window.
    void ShowMaximizedAtStart();
    // Where un-maximising puts the window (its client area, in screen pixels).
    QRect RestoreGeometry() const;

    // ---- Handlers named by the layout -----------------------------------------------
    void FormCreate(QObject *sender);
    void FormPaint(QObject *sender);
    void FormResize(QObject *sender);
    void Quit1Click(QObject *sender);
    void HelpAbout(QObject *sender);

    void SetupGLInit(TSetupGL *sender);
    void SetupGLResize(TSetupGL *sender);
    void SetupGLDraw(TSetupGL *sender);
    // The mouse events of the view and of the fields, passed on to the drag handlers at
    // the event's position in screen pixels: drags over the view (left turns, right moves
    // the eye, middle only redraws) and over a field (up raises, down lowers its value).
    // The handlers by the layout's names are the instances of DragMouse below.
    template <DragKind Kind, MouseAction Action>
    void DragMouse(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y);
    static constexpr auto SetupGLMouseDown =
        &TMainForm::DragMouse<DragKind::View, MouseAction::Down>;
    static constexpr auto SetupGLMouseMove =
        &TMainForm::DragMouse<DragKind::View, MouseAction::Move>;
    static constexpr auto SetupGLMouseUp = &TMainForm::DragMouse<DragKind::View, MouseAction::Up>;
    static constexpr auto EditMouseDown = &TMainForm::DragMouse<DragKind::Field, MouseAction::Down>;
    static constexpr auto EditMouseMove = &TMainForm::DragMouse<DragKind::Field, MouseAction::Move>;
    static constexpr auto EditMouseUp = &TMainForm::DragMouse<DragKind::Field, MouseAction::Up>;

    void FormulaExit(QWidget *sender);
    void GUIvaluesChg(QWidget *sender);
    // Enter (key 13) moves the focus to the next control of the tab order, Shift+Enter to
    // the previous one, wrapping; the key is then set to 0.
    void KeyPress(QWidget *sender, char &key, bool shift);

    void TexButtonClick(QObject *sender);
    void LightButtonClick(QObject *sender);
    void FaceButtonClick(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void DynaChgClick(QObject *sender);
    void ResizeButtonClick(QObject *sender);
    // The axes box with its ticks and numbers on or off (toolbar A).
    void AxesButtonClick(QObject *sender);
    // What the view's last frame laid out of the axes.
    const AxesOverlay &Axes() const { return *axes_; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateSetupGL();
    void WireEvents();
    // Gives the focus back to a control whose exit was refused; the control the focus was
    // going to does not see an exit of its own.
    void TakeFocusBack(QWidget *control);
    QWidget *NextInTabOrder(QWidget *from, bool backwards) const;
    // The value under the pointer where it is now.
    void ShowPointerValue();
    // The value under the pointer after a mouse event of the view (button: for a move, the
    // buttons held): a press, or a move with a button held, empties it; a move with none
    // shows it again, and so does a release (the drag turned the picture under it).
    void FollowPointerValue(MouseAction action, Qt::MouseButton button);

    std::unique_ptr<Ui::MainForm> ui_;
    std::unique_ptr<PlotState> plot_; // 4 MiB: never on the stack
    // The one pointer warp tracker, shared by view drags and field drags.
    TMouseWarp PointerWarp{};
    class DragHost;
    std::unique_ptr<DragHost> dragHost_;
    std::unique_ptr<TDragHandlers> drags_;
    TSetupGL *setupGL_ = nullptr;
    // The field widgets, in the order of FieldTable's rows.
    std::array<TLabeledEdit *, FieldTable.size()> fields_{};
    TaboutDlg *aboutDlg_ = nullptr;
    int sampleRuns_ = 0;
    bool lacksMemory_ = false;
    // The status text a frame without memory covers, while it does.
    bool frameHidesStatus_ = false;
    QString hiddenStatus_;
    TNormalGeometry *normalGeometry_; // owned by the window
    bool returningFocus_ = false;
    // The value under the pointer stays empty until the pointer next moves over the view.
    bool pointerValueHidden_ = false;
    bool destroying_ = false;
    // The axes over the view's frames, and their glyphs in the window's font at the view's
    // device pixel ratio (made again when either changes).
    std::unique_ptr<AxesOverlay> axes_;
    std::unique_ptr<GlyphAtlas> glyphs_;
    QFont glyphsFont_;
};

} // namespace morlaine
