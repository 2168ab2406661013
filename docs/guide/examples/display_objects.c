/* display_objects: a screen on libov_memdisplay's display device and
 * surface, and a window and a mouse of the host's own, each an object whose
 * first member points to its operations table. */
#include <orvane/ov_memdisplay.h>
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* ---- The host's window: a rectangle and a title in memory ---------------- */

typedef struct HostWindow {
  OV_Window base; /* first, so an OV_Window* is a HostWindow* */
  int32_t left, top, right, bottom;
  char title[64];
} HostWindow;

static int32_t WinSetPosition(OV_Window* self, int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t flags) {
  HostWindow* w = (HostWindow*)self;
  const int32_t oldWidth = w->right - w->left, oldHeight = w->bottom - w->top;
  if (!(flags & OV_SWP_NOMOVE)) {
    w->left = x;
    w->top = y;
  }
  w->right = w->left + ((flags & OV_SWP_NOSIZE) ? oldWidth : width);
  w->bottom = w->top + ((flags & OV_SWP_NOSIZE) ? oldHeight : height);
  return 1;
}

static int32_t WinGetPlacement(OV_Window* self, OV_WindowPlacement* p) {
  const HostWindow* w = (const HostWindow*)self;
  p->left = w->left;
  p->top = w->top;
  p->right = w->right;
  p->bottom = w->bottom;
  return 1;
}

static int32_t WinSetPlacement(OV_Window* self, const OV_WindowPlacement* p) {
  HostWindow* w = (HostWindow*)self;
  w->left = p->left;
  w->top = p->top;
  w->right = p->right;
  w->bottom = p->bottom;
  return 1;
}

static int32_t WinFullScreenSize(OV_Window* self, int32_t* width, int32_t* height) {
  (void)self;
  *width = 1920;
  *height = 1080;
  return 0;
}

static int32_t WinGetTitle(OV_Window* self, char* text, int32_t capacity) {
  const HostWindow* w = (const HostWindow*)self;
  const int32_t n = (int32_t)strlen(w->title);
  const int32_t copied = n < capacity ? n : capacity;
  memcpy(text, w->title, (size_t)copied);
  return copied;
}

static int32_t WinSetTitle(OV_Window* self, const char* text, int32_t length) {
  HostWindow* w = (HostWindow*)self;
  const int32_t n = length < (int32_t)sizeof w->title - 1 ? length : (int32_t)sizeof w->title - 1;
  memcpy(w->title, text, (size_t)n);
  w->title[n] = '\0';
  return 0;
}

static void* WinGetInstance(OV_Window* self) {
  (void)self;
  return NULL;
}

static const OV_WindowOps kWindowOps = {WinSetPosition,    WinGetPlacement, WinSetPlacement,
                                        WinFullScreenSize, WinGetTitle,     WinSetTitle,
                                        WinGetInstance};

/* ---- The host's mouse: one movement waiting, handed out once ------------- */

typedef struct HostMouse {
  OV_MouseDevice base;
  int32_t acquired;
  OV_MouseState next;
} HostMouse;

static int32_t MouseAcquire(OV_MouseDevice* self) {
  ((HostMouse*)self)->acquired = 1;
  return OV_OK;
}

static int32_t MouseGetDeviceState(OV_MouseDevice* self, int32_t size, void* state) {
  HostMouse* m = (HostMouse*)self;
  if (!m->acquired) return OV_ERR_INPUT_NOT_ACQUIRED;
  if (size != (int32_t)sizeof(OV_MouseState)) return OV_ERR_INVALID;
  memcpy(state, &m->next, sizeof m->next);
  m->next.dx = m->next.dy = m->next.dz = 0; /* movement is since the last read */
  return OV_OK;
}

static const OV_MouseDeviceOps kMouseOps = {MouseAcquire, MouseGetDeviceState};

/* ---- The host ---------------------------------------------------------------- */

enum { kWidth = 64, kHeight = 48, kFormat = 5 /* 32-bit 0xAARRGGBB */ };

int main(void) {
  if (VM_OpenMemoryManager(256) != 1) return 1;
  RAST_Init_Lib();

  /* Display objects: a device, the screen's back surface, a texture device. */
  OV_DisplayDevice* device = OVMD_CreateDevice(kFormat);
  OV_DisplaySurface* back = device ? OVMD_CreateSurface(device, kWidth, kHeight, 0) : NULL;
  OV_PixelFormatDesc textureFormat;
  OVMD_DescribeFormat(kFormat, &textureFormat);
  OV_TextureDevice* textures = OVMD_CreateTextureDevice(&textureFormat, 1);
  HostWindow hostWindow = {{&kWindowOps}, 10, 10, 10 + kWidth, 10 + kHeight, ""};
  HostMouse hostMouse = {{&kMouseOps}, 0, {30, 20, 0, {0x80, 0, 0, 0}}};

  /* The screen and window records are banks the host allocates and fills. */
  const int32_t screen = VM_TypedAlloc((int32_t)sizeof(ScreenRecord), 8, 0);
  const int32_t window = VM_TypedAlloc((int32_t)sizeof(WindowRecord), 0, 0);
  ScreenRecord* s = screen > 0 ? (ScreenRecord*)VM_BankPtr(screen) : NULL;
  WindowRecord* w = window > 0 ? (WindowRecord*)VM_BankPtr(window) : NULL;
  if (back == NULL || textures == NULL || s == NULL || w == NULL) return 1;
  s->size.width = kWidth;
  s->size.height = kHeight;
  s->size.depth = 32;
  s->viewport.right = kWidth;
  s->viewport.bottom = kHeight;
  s->lock.format = kFormat;
  s->type.kind = OV_KIND_VIDEO;
  s->directDraw = device;
  s->backSurface = back;
  s->device3D = textures;
  s->inputPresent = 1;
  s->mouseDevice = &hostMouse.base;
  w->hwnd = &hostWindow.base;

  /* Drawing goes to the current surface: the screen's back surface. */
  OV_SetCurrentSurface(screen);
  OV_Cls(0xFF000000u);
  OV_Box(8, 8, 24, 24, 0xFF336699u, 2);
  int32_t pitch = 0;
  const uint32_t* pixels = (const uint32_t*)OVMD_Pixels(back, &pitch);
  printf("pixel (10, 10) = 0x%08X, (30, 30) = 0x%08X\n", (unsigned)pixels[10 * (pitch / 4) + 10],
         (unsigned)pixels[30 * (pitch / 4) + 30]);

  /* The window: OV_VM calls the host's operations. */
  const int32_t title = VM_NewStrFromPtr("display_objects");
  OV_SetWindowTitle(window, title);
  VM_Free(title);
  OV_CenterWindow(window);
  printf("window \"%s\" at (%d, %d), %d x %d\n", hostWindow.title, OV_GetWindowX(window),
         OV_GetWindowY(window), OV_GetWindowWidth(window), OV_GetWindowHeight(window));

  /* The mouse: acquired, then one device state folded into the screen record. */
  OV_MouseAquire(screen);
  OV_MouseUpdateInputState(screen);
  printf("mouse at (%d, %d), buttons %d\n", OV_MouseX(screen), OV_MouseY(screen),
         OV_MouseButton(screen));

  /* Shut-down: the host's surface, the banks, the manager, then the devices. */
  OV_SetCurrentSurface(0);
  back->ops->Release(back);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  OVMD_DestroyTextureDevice(textures);
  OVMD_DestroyDevice(device);
  return 0;
}
