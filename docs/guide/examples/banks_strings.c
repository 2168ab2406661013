/* banks_strings: banks and strings seen from the host: which calls make a
 * bank the host then owns, reference counts, strings read in place, and a
 * loaded picture's bank. */
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Prints a string bank: its length word, then its characters in place. */
static void Show(const char* what, int32_t string) {
  printf("%s: \"%.*s\"\n", what, VM_StrLen(string), VM_StrFirstChrPtr(string));
}

/* A 1 x 1 BMP of 24 bits a pixel: the pixel stored blue, green, red. */
/* clang-format off */
static const uint8_t kBmp[58] = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   /* file header: size, pixel offset */
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, /* 1 x 1, one plane, 24 bits */
    0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,               /* no compression, 4 bytes of pixels */
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x40, 0x80, 0xFF, 0,                              /* the pixel, the row's padding */
};
/* clang-format on */

int main(void) {
  if (VM_OpenMemoryManager(64) != 1) return 1;

  /* Each of these makes a new bank that the host frees with VM_Free. */
  const int32_t hello = VM_NewStrFromPtr("Hello, ");
  const int32_t host = VM_NewStrFromPtr("host");
  const int32_t joined = VM_CombineStrs(hello, host);
  Show("joined", joined);

  /* Operations with a destination write into a string the host made. */
  const int32_t upper = VM_NewOVStr(0);
  VM_StrUpper(joined, upper);
  Show("upper", upper);
  VM_StrStringL(upper, -42);
  Show("number", upper);
  printf("value: %d\n", VM_StrValL(upper));

  /* A new bank's count is 0 and one VM_Free frees it. Raised twice, it
   * survives one VM_Free and goes with the second. */
  VM_IncBankRef(joined);
  VM_IncBankRef(joined);
  VM_Free(joined);
  printf("after one free: exists %d, count %d\n", VM_BankExist(joined), VM_BankRef(joined));
  VM_Free(joined);
  printf("after the second: exists %d\n", VM_BankExist(joined));

  /* A loaded picture is a new bank of the caller's as well. */
  const int32_t folder = VM_NewOVStr(0);
  VM_FileTempFolder(folder);
  char path[1100];
  snprintf(path, sizeof path, "%.*spixel_%ld.bmp", VM_StrLen(folder), VM_StrFirstChrPtr(folder),
           (long)getpid());
  FILE* f = fopen(path, "wb");
  if (f == NULL || fwrite(kBmp, 1, sizeof kBmp, f) != sizeof kBmp) return 1;
  fclose(f);
  const int32_t name = VM_NewStrFromPtr(path);
  const int32_t picture = VM_Image_Load(name);
  remove(path);
  if (picture > 0) {
    const uint8_t* rgb = (const uint8_t*)VM_BankPtr(picture);
    printf("picture: %d x %d at depth %d, red %d green %d blue %d\n", VM_Image_QueryLastLoad(0),
           VM_Image_QueryLastLoad(1), VM_Image_QueryLastLoad(2), rgb[0], rgb[1], rgb[2]);
  }

  VM_Free(picture);
  VM_Free(name);
  VM_Free(folder);
  VM_Free(upper);
  VM_Free(host);
  VM_Free(hello);
  /* Every bank made above is freed again. */
  printf("banks left: %d\n", VM_UsedBankQuantity());
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  return 0;
}
