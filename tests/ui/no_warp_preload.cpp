// Preloaded into a test program, makes the X connection library's pointer warp do nothing,
// as a window system that ignores warps of a visible pointer (XWayland, remote desktops).
#include <cstdint>

extern "C" {

struct xcb_void_cookie_t {
    unsigned int sequence;
};

__attribute__((visibility("default"))) xcb_void_cookie_t
xcb_warp_pointer(void * /*connection*/, uint32_t /*src*/, uint32_t /*dst*/, int16_t /*srcX*/,
                 int16_t /*srcY*/, uint16_t /*srcW*/, uint16_t /*srcH*/, int16_t /*dstX*/,
                 int16_t /*dstY*/) {
    return {0};
}
}
