/*
 * Holds a copied or still unfilled text on the heap; a length of zero is kept as a null pointer,
 * with no allocation.
 */
#include "framework/base/char_buffer.h"

#include <cstring>

qkCCharBuffer::qkCCharBuffer(const char* text) {
  if (!text) text = "";
  resize(static_cast<int>(std::strlen(text)));
  // Empty text has no buffer to fill.
  if (m_pText) std::memcpy(m_pText, text, m_nLength + 1);
}

qkCCharBuffer::qkCCharBuffer(int length) { resize(length); }

qkCCharBuffer::~qkCCharBuffer() { delete[] m_pText; }

void qkCCharBuffer::resize(int length) {
  delete[] m_pText;
  m_pText = nullptr;
  m_nLength = length > 0 ? length : 0;
  if (m_nLength > 0) {
    m_pText = new char[m_nLength + 1];
    m_pText[m_nLength] = 0;
  }
}
