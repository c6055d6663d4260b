// The entries that the connection dialog fills through the wrapper's enumerations, and their lists.
// A list owns its entries: clear and the destructor delete every one.
#pragma once

#include <string>
#include <vector>

#include "platform/net/dplay.h"

class qkCDirectPlayConnection {
 public:
  qkCDirectPlayConnection(const void* connection, DWORD size, const DPNAME* name, BYTE type);
  const void* getConnection() const { return m_connection.data(); }
  DWORD getConnectionSize() const { return static_cast<DWORD>(m_connection.size()); }
  const std::string& getShortName() const { return m_shortName; }
  const std::string& getLongName() const { return m_longName; }
  DWORD getNameSize() const { return m_nameSize; }
  DWORD getNameFlags() const { return m_nameFlags; }
  // 1 TCP/IP, 2 IPX.
  BYTE getType() const { return m_type; }

 private:
  std::vector<BYTE> m_connection;
  DWORD m_nameSize;
  DWORD m_nameFlags;
  std::string m_shortName;
  std::string m_longName;
  BYTE m_type;
};

class qkCDirectPlaySession {
 public:
  explicit qkCDirectPlaySession(const DPSESSIONDESC2& desc);
  qkCDirectPlaySession(const qkCDirectPlaySession&) = delete;
  qkCDirectPlaySession& operator=(const qkCDirectPlaySession&) = delete;
  // The copied description; its name and password point at this entry's own copies.
  const DPSESSIONDESC2& getDesc() const { return m_desc; }
  const GUID& getInstance() const { return m_desc.guidInstance; }
  const char* getSessionName() const { return m_name.c_str(); }

 private:
  DPSESSIONDESC2 m_desc;
  std::string m_name;
  std::string m_password;
};

class qkCDirectPlayPlayer {
 public:
  std::string m_shortName;
  std::string m_longName;
};

template <class Entry>
class qkCDirectPlayList {
 public:
  qkCDirectPlayList() = default;
  ~qkCDirectPlayList() { clear(); }
  qkCDirectPlayList(const qkCDirectPlayList&) = delete;
  qkCDirectPlayList& operator=(const qkCDirectPlayList&) = delete;

  void add(Entry* entry) { m_entries.push_back(entry); }
  int getCount() const { return static_cast<int>(m_entries.size()); }
  // Null for an index out of range.
  Entry* get(int index) const {
    return index >= 0 && index < getCount() ? m_entries[static_cast<std::size_t>(index)] : nullptr;
  }
  void clear() {
    for (Entry* entry : m_entries) delete entry;
    m_entries.clear();
  }

 private:
  std::vector<Entry*> m_entries;
};

class qkCDirectPlayConnectionList : public qkCDirectPlayList<qkCDirectPlayConnection> {};
class qkCDirectPlaySessionList : public qkCDirectPlayList<qkCDirectPlaySession> {};
class qkCDirectPlayPlayerList : public qkCDirectPlayList<qkCDirectPlayPlayer> {};
