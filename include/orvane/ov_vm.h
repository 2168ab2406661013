/*
 * Orvane run-time: OV_VM, the interpreter and its data services.
 *
 * Plain C interface, usable from C and C++. Every function named here is
 * exported from libOV_VM.so under exactly this name.
 */
#ifndef ORVANE_OV_VM_H
#define ORVANE_OV_VM_H

#include <stddef.h>
#include <stdint.h>

/* The one place the project's version is kept (CMake reads it from here). */
#define ORVANE_VERSION_STRING "0.1.0"

#if defined(OV_VM_BUILDING)
#define OV_VM_API __attribute__((visibility("default")))
#else
#define OV_VM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Program record, value stack and execute loop ======================= */

/* ==== Index lists ========================================================= */

/* ==== Banks and raw memory ================================================ */

/* ==== Core service table ================================================== */

/* ==== Strings ============================================================= */

/* ==== Files and folders =================================================== */

/* ==== Image loading ======================================================= */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_VM_H */
