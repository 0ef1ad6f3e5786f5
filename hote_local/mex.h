/* The array operations of our in-process host (hote_local), with the MEX interface's
 * names and signatures, for the tests, benchmarks and tools that build a call's inputs
 * and read its results. The plug-ins never see it: they reach our host through the
 * host-neutral views and outputs of hote/interface.h. */
#ifndef CASCADE_HOTE_MEX_H
#define CASCADE_HOTE_MEX_H

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

size_t mxGetM(const mxArray* a);
size_t mxGetN(const mxArray* a);
size_t mxGetNumberOfElements(const mxArray* a);
/* 2, or 3 for a stack of matrices; the dimensions' array lives as long as the array. */
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
mxClassID mxGetClassID(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsInt32(const mxArray* a);
bool mxIsUint8(const mxArray* a);
double* mxGetPr(const mxArray* a);
void* mxGetData(const mxArray* a);

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexite);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classe, mxComplexity complexite);
void mxDestroyArray(mxArray* a);

#ifdef __cplusplus
}
#endif

#endif
