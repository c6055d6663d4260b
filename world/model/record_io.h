// Records that files store are described once, by a transfer function that names their fields in
// file order; the same description reads them, writes them (little-endian) and measures their size
// at compile time, so a layout cannot drift between reader, writer and size check.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// The field forms that every record visitor shares: arrays element by element, and records through
// their own transfer. A visitor adds integral(), the integral field, which is where they differ. All
// forms of field() live in this one class: a visitor that declared its own field() beside a using-
// declaration of these would hide the record form under compilers that compare only the signatures
// of constrained templates (clang before 16).
template <class Visitor>
class KRVCRecordFields {
 public:
  template <class T>
    requires std::is_integral_v<T>
  constexpr void field(T& v) { self().integral(v); }
  template <class T, std::size_t N>
  constexpr void field(T (&a)[N]) { for (auto& e : a) self().field(e); }
  template <class T, std::size_t N>
  constexpr void field(std::array<T, N>& a) { for (auto& e : a) self().field(e); }
  template <class R>
    requires requires(R& r, Visitor& v) { r.transfer(v); }
  constexpr void field(R& r) { r.transfer(self()); }

 private:
  constexpr Visitor& self() { return static_cast<Visitor&>(*this); }
};

// Counts the bytes a record occupies in a file; usable in constant expressions.
class KRVCRecordSizer : public KRVCRecordFields<KRVCRecordSizer> {
 public:
  template <class T>
  constexpr void integral(T&) { m_size += sizeof(T); }
  constexpr std::size_t size() const { return m_size; }

 private:
  std::size_t m_size = 0;
};

class KRVCRecordReader : public KRVCRecordFields<KRVCRecordReader> {
 public:
  explicit KRVCRecordReader(const std::uint8_t* data) : m_pData(data) {}
  template <class T>
  void integral(T& v) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (static_cast<U>(m_pData[m_pos + i]) << (8 * i)));
    v = static_cast<T>(u);
    m_pos += sizeof(T);
  }

 private:
  const std::uint8_t* m_pData;
  std::size_t m_pos = 0;
};

class KRVCRecordWriter : public KRVCRecordFields<KRVCRecordWriter> {
 public:
  explicit KRVCRecordWriter(std::uint8_t* data) : m_pData(data) {}
  template <class T>
  void integral(T& v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) m_pData[m_pos + i] = static_cast<std::uint8_t>(u >> (8 * i));
    m_pos += sizeof(T);
  }

 private:
  std::uint8_t* m_pData;
  std::size_t m_pos = 0;
};

// The number of bytes record type R occupies in a file.
template <class R>
constexpr std::size_t recordFileSize() {
  R record{};
  KRVCRecordSizer sizer;
  record.transfer(sizer);
  return sizer.size();
}

template <class R>
using KRVCRecordBytes = std::array<std::uint8_t, recordFileSize<R>()>;

// Reads one record from its stored bytes; false (and the record untouched) when fewer bytes are given.
template <class R>
bool readRecord(R& record, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < recordFileSize<R>()) return false;
  R fresh{};
  KRVCRecordReader reader(bytes.data());
  fresh.transfer(reader);
  record = fresh;
  return true;
}

// The stored bytes of a record.
template <class R>
KRVCRecordBytes<R> recordToBytes(const R& record) {
  KRVCRecordBytes<R> bytes{};
  // The writer only reads the fields; transfer is shared with the reader and so takes them mutable.
  R copy = record;
  KRVCRecordWriter writer(bytes.data());
  copy.transfer(writer);
  return bytes;
}
