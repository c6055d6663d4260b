// An owned, NUL-terminated character buffer; carries texts into error objects.
#pragma once

class qkCCharBuffer {
 public:
  explicit qkCCharBuffer(const char* text);
  explicit qkCCharBuffer(int length);
  ~qkCCharBuffer();
  qkCCharBuffer(const qkCCharBuffer&) = delete;
  qkCCharBuffer& operator=(const qkCCharBuffer&) = delete;

  // Frees the old text; for length > 0 makes room for length characters and a terminating 0.
  void resize(int length);
  const char* getText() const { return m_pText ? m_pText : ""; }
  char* data() { return m_pText; }
  int getLength() const { return m_nLength; }

 private:
  int m_nLength = 0;
  char* m_pText = nullptr;
};
