// Little-endian integers, as the album, the viewer's save memory and viewer.bin's trailer keep
// them: one C header that the viewer, its host tool, the builder and the tests all include.
#ifndef FORMATS_LITTLE_ENDIAN_H
#define FORMATS_LITTLE_ENDIAN_H

#include <stdint.h>

// Constant expressions in C++, plain inline functions in C.
#ifdef __cplusplus
#define LITTLE_ENDIAN_FUNCTION constexpr
extern "C" {
#else
#define LITTLE_ENDIAN_FUNCTION static inline
#endif

LITTLE_ENDIAN_FUNCTION uint16_t ReadLittleEndian16(const uint8_t* bytes) {
  return (uint16_t)(bytes[0] | bytes[1] << 8);
}

LITTLE_ENDIAN_FUNCTION uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

LITTLE_ENDIAN_FUNCTION void WriteLittleEndian16(uint8_t* bytes, uint16_t value) {
  bytes[0] = (uint8_t)value;
  bytes[1] = (uint8_t)(value >> 8);
}

LITTLE_ENDIAN_FUNCTION void WriteLittleEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = (uint8_t)(value >> (8 * i));
}

#ifdef __cplusplus
}
#endif

#undef LITTLE_ENDIAN_FUNCTION

#endif
