/*
 * Copies what the enumeration callbacks receive into entries that outlive the call. Null
 * connections and names become empty values.
 */
#include "framework/net/direct_play_lists.h"

namespace {
const BYTE* bytesOf(const void* p) { return static_cast<const BYTE*>(p); }
}  // namespace

qkCDirectPlayConnection::qkCDirectPlayConnection(const void* connection, DWORD size, const DPNAME* name, BYTE type)
    : m_connection(bytesOf(connection), bytesOf(connection) + (connection ? size : 0)),
      m_nameSize(name ? name->dwSize : 0),
      m_nameFlags(name ? name->dwFlags : 0),
      m_shortName(name && name->lpszShortNameA ? name->lpszShortNameA : ""),
      m_longName(name && name->lpszLongNameA ? name->lpszLongNameA : ""),
      m_type(type) {}

qkCDirectPlaySession::qkCDirectPlaySession(const DPSESSIONDESC2& desc)
    : m_desc(desc),
      m_name(desc.lpszSessionNameA ? desc.lpszSessionNameA : ""),
      m_password(desc.lpszPasswordA ? desc.lpszPasswordA : "") {
  // The copied structure still points at the caller's strings, so it is redirected to this entry's
  // own. A missing password stays null rather than becoming an empty string.
  m_desc.lpszSessionNameA = m_name.data();
  m_desc.lpszPasswordA = desc.lpszPasswordA ? m_password.data() : nullptr;
}
