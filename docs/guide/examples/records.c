/* records: the records' sizes and field offsets on a 64-bit machine, and an
 * image's record read from its bank. */
#include <orvane/ov_vm.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* Prints the size of four record types and the byte offsets of chosen fields, then makes an FX
   image and prints fields of its live record. FIELD turns a field's name into text and its offset
   into a number through offsetof, so the layout part needs no bank and runs before the memory
   manager is opened. The second part first fills a screen record in a bank, because OV_ImageCreate
   takes the screen by its bank number. */
#define FIELD(type, field) printf(" %s %d", #field, (int)offsetof(type, field))

int main(void) {
  printf("ScreenRecord %d:", (int)sizeof(ScreenRecord));
  FIELD(ScreenRecord, size);
  FIELD(ScreenRecord, viewport);
  FIELD(ScreenRecord, lock);
  FIELD(ScreenRecord, type);
  FIELD(ScreenRecord, directDraw);
  FIELD(ScreenRecord, backSurface);
  FIELD(ScreenRecord, device3D);
  FIELD(ScreenRecord, inputPresent);
  FIELD(ScreenRecord, mouseDevice);
  FIELD(ScreenRecord, mouseX);
  FIELD(ScreenRecord, acquired);
  printf("\nImageRecord %d:", (int)sizeof(ImageRecord));
  FIELD(ImageRecord, size);
  FIELD(ImageRecord, maskColour);
  FIELD(ImageRecord, screen);
  FIELD(ImageRecord, lock);
  FIELD(ImageRecord, type);
  FIELD(ImageRecord, videoSurface);
  FIELD(ImageRecord, fx);
  FIELD(ImageRecord, texture);
  FIELD(ImageRecord, viewport);
  printf("\nWindowRecord %d:", (int)sizeof(WindowRecord));
  FIELD(WindowRecord, hwnd);
  FIELD(WindowRecord, placement);
  FIELD(WindowRecord, closeRequests);
  printf("\nVM_Program %d:", (int)sizeof(VM_Program));
  FIELD(VM_Program, ints);
  FIELD(VM_Program, floats);
  FIELD(VM_Program, stackCapacity);
  FIELD(VM_Program, stackItems);
  FIELD(VM_Program, lastState);
  printf("\n");

  /* An FX image's record: its buffer is a bank whose rows are padded. */
  if (VM_OpenMemoryManager(64) != 1) return 1;
  const int32_t screen = VM_TypedAlloc((int32_t)sizeof(ScreenRecord), 8, 0);
  ScreenRecord* s = (ScreenRecord*)VM_BankPtr(screen);
  if (s == NULL) return 1;
  s->size.width = s->viewport.right = 320;
  s->size.height = s->viewport.bottom = 200;
  s->size.depth = 32;
  /* Images made for the screen take this format, so it is set before OV_ImageCreate. */
  s->lock.format = 5;
  const int32_t image = OV_ImageCreate(screen, 8, 4, 32, OV_IMAGE_FX);
  const ImageRecord* r = (const ImageRecord*)VM_BankPtr(image);
  if (r == NULL) return 1;
  /* Eight pixels of 4 bytes fill 32 bytes, so any pitch above 32 is row padding. */
  printf("image %d: created %d, screen %d, kind %d, fx bank %d of %d bytes, pitch %d, format %d\n",
         image, r->created, r->screen, r->type.kind, r->fx.fxBank, VM_BankSize(r->fx.fxBank),
         r->fx.fxPitch, r->fx.fxFormat);
  /* Both s and r point into banks, so the record is read before this call frees them. */
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  return 0;
}
