#include "platform/net/wire.h"

#include "platform/core/cp932.h"

namespace platform::net {

FrameWriter::FrameWriter(FrameKind kind) { m_body.push_back(static_cast<char>(kind)); }

FrameWriter& FrameWriter::u8(std::uint8_t v) {
  m_body.push_back(static_cast<char>(v));
  return *this;
}

FrameWriter& FrameWriter::u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }

FrameWriter& FrameWriter::u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

FrameWriter& FrameWriter::bytes(const void* data, std::size_t size) {
  if (size) m_body.append(static_cast<const char*>(data), size);
  return *this;
}

FrameWriter& FrameWriter::shortText(std::string_view text, std::size_t maxBytes) {
  std::string cut = cp932::truncate(text.substr(0, text.find('\0')), maxBytes > 255 ? 255 : maxBytes);
  u8(static_cast<std::uint8_t>(cut.size()));
  return bytes(cut.data(), cut.size());
}

std::string FrameWriter::finish() const {
  if (m_body.size() > kMaxFrameBody) return {};
  std::string frame;
  std::uint32_t n = static_cast<std::uint32_t>(m_body.size());
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  frame += m_body;
  return frame;
}

bool FrameReader::take(std::size_t n) {
  if (!m_ok || m_size - m_pos < n) {
    m_ok = false;
    return false;
  }
  return true;
}

std::uint8_t FrameReader::u8() {
  if (!take(1)) return 0;
  return m_data[m_pos++];
}

std::uint16_t FrameReader::u16() {
  std::uint16_t lo = u8();
  return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t FrameReader::u32() {
  std::uint32_t lo = u16();
  return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

std::string FrameReader::shortText(std::size_t maxBytes) {
  std::size_t length = u8();
  if (length > maxBytes || !take(length)) {
    m_ok = false;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(m_data + m_pos), length);
  m_pos += length;
  // A NUL inside would cut the name short wherever it is used as a C string.
  if (text.find('\0') != std::string::npos) m_ok = false;
  return text;
}

std::vector<std::uint8_t> FrameReader::rest() {
  if (!m_ok) return {};
  std::vector<std::uint8_t> out(m_data + m_pos, m_data + m_size);
  m_pos = m_size;
  return out;
}

void FrameAssembler::append(const void* data, std::size_t size) {
  if (m_bad) return;
  if (m_start > 0 && m_start == m_buffer.size()) {
    m_buffer.clear();
    m_start = 0;
  }
  m_buffer.append(static_cast<const char*>(data), size);
}

std::optional<Frame> FrameAssembler::next() {
  if (m_bad || m_buffer.size() - m_start < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const std::uint8_t*>(m_buffer.data() + m_start);
  std::uint32_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  // The length is checked before anything of the body is read or waited for.
  if (n == 0 || n > kMaxFrameBody) {
    m_bad = true;
    return std::nullopt;
  }
  if (m_buffer.size() - m_start - 4 < n) return std::nullopt;
  Frame frame{static_cast<FrameKind>(p[4]), std::vector<std::uint8_t>(p + 5, p + 4 + n)};
  m_start += 4 + n;
  // Keep the buffer from growing without bound on a long stream of small frames; dropping the
  // handed-out bytes only once they are the larger part keeps the cost linear in what arrives.
  if (m_start > 65536 && m_start * 2 > m_buffer.size()) {
    m_buffer.erase(0, m_start);
    m_start = 0;
  }
  return frame;
}

}  // namespace platform::net
