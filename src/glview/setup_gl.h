// The OpenGL view component: a native child window that owns one OpenGL context and
// hands initialisation, resizing, drawing and the mouse to its owner through events.
//
// Life cycle (run mode):
//   TSetupGL view(ownerForm);              // Created: ContextReady() false
//   set the stored settings and the events  // Profondeur*, Utiliser*, FormatPixels, On*
//   view.Loaded();                          // once the owner's layout is built:
//                                           //   CreateContext -> OnInit, OnResize, Redraw
//   ... view.Redraw() whenever the picture must change (draws and swaps inside the call)
//   view.ReleaseContext(ownerForm);         // FIRST thing in the owner's destructor
//
// Releasing: the owner must call ReleaseContext(this) at the start of its destructor,
// while every window still exists (it chains to PrevOwnerDestroy when that is set). The
// component's own destructor releases the context too if the owner did not, so nothing
// leaks, but only an early release guarantees the context goes before the native windows.
//
// Settings are not given defaults in run mode: the owner sets all of them before
// Loaded(), as a stored layout would. The main window's values are
//   ProfondeurCouleur t24bits, ProfondeurTampon t24bits, ProfondeurStencil t16bits,
//   ProfondeurAccum t16bits, UtiliserDoubleTampon true, UtiliserStencilTampon false,
//   UtiliserAccumulationTampon false,
//   FormatPixels {pxDoubleBuffer, pxDrawToWindow, pxSupportOpenGL} (flag word 0x25).
//
// Everything runs on the user-interface thread. Events run with the view's context
// current, so handlers issue OpenGL calls directly.
#pragma once

#include "platform/mouse_reporting.h"

#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

namespace morlaine {

namespace platform {
class GLViewContext;
struct GLFormatRequest;
} // namespace platform

// A buffer depth of 16, 24 or 32 bits.
enum TTamponBits : uint8_t { t16bits, t24bits, t32bits };
using TProfondeur = TTamponBits;

// One pixel-format capability each; the ordinal is the bit in TFormatPixels.
enum TFPixels : uint8_t {
    pxDoubleBuffer,
    pxDrawToWindow,
    pxSupportGDI,
    pxSupportOpenGL,
    pxDrawToBitmap,
    pxStereo,
    pxGenericAccelerated
};

// A set of TFPixels held in one byte: member n is bit n.
class TFormatPixels {
public:
    constexpr TFormatPixels() = default;
    constexpr TFormatPixels(std::initializer_list<TFPixels> members) {
        for (TFPixels m : members)
            Include(m);
    }
    static constexpr TFormatPixels FromBits(uint8_t bits) {
        TFormatPixels s;
        s.bits_ = bits;
        return s;
    }

    constexpr bool Contains(TFPixels m) const { return (bits_ >> m) & 1u; }
    constexpr TFormatPixels &Include(TFPixels m) {
        bits_ = static_cast<uint8_t>(bits_ | (1u << m));
        return *this;
    }
    constexpr TFormatPixels &Exclude(TFPixels m) {
        bits_ = static_cast<uint8_t>(bits_ & ~(1u << m));
        return *this;
    }
    constexpr uint8_t Bits() const { return bits_; }
    friend constexpr bool operator==(TFormatPixels, TFormatPixels) = default;

private:
    uint8_t bits_ = 0;
};

// The pixel-format flag values of the flag word (the window system's own numbering).
inline constexpr uint16_t PfdDoubleBuffer = 0x0001;
inline constexpr uint16_t PfdStereo = 0x0002;
inline constexpr uint16_t PfdDrawToWindow = 0x0004;
inline constexpr uint16_t PfdDrawToBitmap = 0x0008;
inline constexpr uint16_t PfdSupportGDI = 0x0010;
inline constexpr uint16_t PfdSupportOpenGL = 0x0020;
inline constexpr uint16_t PfdGenericAccelerated = 0x1000;

// The flag word for a capability set. pxSupportGDI counts only without pxDoubleBuffer.
constexpr uint16_t PixelFlagsOf(TFormatPixels f) {
    uint16_t flags = 0;
    if (f.Contains(pxDoubleBuffer))
        flags |= PfdDoubleBuffer;
    if (f.Contains(pxDrawToWindow))
        flags |= PfdDrawToWindow;
    if (f.Contains(pxSupportGDI) && !f.Contains(pxDoubleBuffer))
        flags |= PfdSupportGDI;
    if (f.Contains(pxSupportOpenGL))
        flags |= PfdSupportOpenGL;
    if (f.Contains(pxDrawToBitmap))
        flags |= PfdDrawToBitmap;
    if (f.Contains(pxStereo))
        flags |= PfdStereo;
    if (f.Contains(pxGenericAccelerated))
        flags |= PfdGenericAccelerated;
    return flags;
}

// The view's mouse events are OnMouseDown, OnMouseMove and OnMouseUp (TMouseEvents).
class TSetupGL : public TMouseReporting<QWidget, TSetupGL> {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TSetupGL *sender)>;

    // owner: the form that owns the view (also its parent widget). In design mode the
    // view only paints a placeholder, is 100 x 100 and gets the design defaults
    // (all depths 16, double buffer, draw to window, support OpenGL); it never creates a
    // context. In run mode the view is a native window with a black background.
    explicit TSetupGL(QWidget *owner, bool designMode = false);
    ~TSetupGL() override;

    TSetupGL(const TSetupGL &) = delete;
    TSetupGL &operator=(const TSetupGL &) = delete;

    bool DesignMode() const { return designMode_; }

    // Called by the owner once its layout is built: CreateContext, and ReleaseContext(this)
    // when that fails. Design mode: does nothing.
    void Loaded();
    // Sets the format on the view's native window, creates the context and makes it
    // current; then raises OnInit, OnResize and draws a first frame. On the first failing
    // step shows one message box titled with the step's caption and returns false.
    bool CreateContext();
    // Gives up the context: not current, deleted; ContextReady() becomes false; then calls
    // PrevOwnerDestroy(sender) when it is set.
    void ReleaseContext(QObject *sender);
    // Draws a frame at once: context current, OnDraw (only while ContextReady), Present.
    void Redraw();
    // Draws a frame as Redraw does and reads it back before it is presented: the image is
    // exactly the pixels the view then shows, at the view's size in device pixels, 24-bit
    // RGB (QImage::Format_RGB32). A null image without a context (nothing is drawn then).
    QImage RedrawAndGrab();
    // Makes the view's context current on its window, for OpenGL calls made outside the
    // view's events (a display switch, the projection). False without a context.
    bool MakeCurrent();
    // glFlush; buffer swap only when FormatPixels holds pxDoubleBuffer.
    void Present();
    // The platform's resize handling: makes the context current and raises OnResize while
    // ContextReady. Called on every size change of the view and on every change of its
    // screen (the device pixel ratio may change while the size in logical pixels stays);
    // never redraws.
    void Resize();
    // PixelFlags := PixelFlagsOf(FormatPixels).
    void BuildPixelFlags();

    bool ContextReady() const { return contextReady_; }

    // Depth settings. Reading gives t24bits for 24, t32bits for 32 and t16bits otherwise;
    // writing t24bits stores 24, t32bits 32 and any other value 16. Writing does not touch
    // an existing context.
    TTamponBits ProfondeurCouleur() const { return ToTampon(colourBits_); }
    TTamponBits ProfondeurTampon() const { return ToTampon(depthBits_); }
    TTamponBits ProfondeurStencil() const { return ToTampon(stencilBits_); }
    TTamponBits ProfondeurAccum() const { return ToTampon(accumBits_); }
    void SetProfondeurCouleur(TTamponBits v) { colourBits_ = ToBits(v); }
    void SetProfondeurTampon(TTamponBits v) { depthBits_ = ToBits(v); }
    void SetProfondeurStencil(TTamponBits v) { stencilBits_ = ToBits(v); }
    void SetProfondeurAccum(TTamponBits v) { accumBits_ = ToBits(v); }
    int32_t ColourBits() const { return colourBits_; }
    int32_t DepthBits() const { return depthBits_; }
    int32_t StencilBits() const { return stencilBits_; }
    int32_t AccumBits() const { return accumBits_; }

    // Stored but read by nothing: double buffering follows pxDoubleBuffer alone.
    bool UtiliserDoubleTampon = false;
    // Stencil (accumulation) bits are requested only when these are true.
    bool UtiliserStencilTampon = false;
    bool UtiliserAccumulationTampon = false;
    TFormatPixels FormatPixels;
    uint16_t PixelFlags = 0; // set by BuildPixelFlags

    TNotifyEvent OnInit;   // once, after a successful CreateContext
    TNotifyEvent OnResize; // each size change while ContextReady (and once after OnInit)
    TNotifyEvent OnDraw;   // by Redraw while ContextReady
    // The owner's earlier destroy handler, chained by ReleaseContext.
    std::function<void(QObject *sender)> PrevOwnerDestroy;

    // The surface format CreateContext asks for, from the settings above. Linux cannot ask
    // for accumulation bits; they are not part of the request.
    QSurfaceFormat RequestedFormat() const;
    // The format granted by the window system; default-constructed without a context.
    QSurfaceFormat ActualFormat() const;
    // Buffer swaps that reached the screen since construction (for diagnostics and tests):
    // a Present without a context or while the view is not exposed is not counted.
    int SwapCount() const { return swapCount_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QPaintEngine *paintEngine() const override;

private:
    static TTamponBits ToTampon(int32_t bits) {
        return bits == 24 ? t24bits : bits == 32 ? t32bits : t16bits;
    }
    static int32_t ToBits(TTamponBits v) { return v == t24bits ? 24 : v == t32bits ? 32 : 16; }
    platform::GLFormatRequest Request() const;
    void PaintPlaceholder();

    bool designMode_ = false;
    bool contextReady_ = false;
    int32_t colourBits_ = 0, depthBits_ = 0, stencilBits_ = 0, accumBits_ = 0;
    int swapCount_ = 0;
    // The placeholder's canvas pen width: each placeholder paint leaves it at 3, so every
    // later paint draws the frame with the wider pen.
    int placeholderPenWidth_ = 1;
    std::unique_ptr<platform::GLViewContext> gl_;
};

} // namespace morlaine
