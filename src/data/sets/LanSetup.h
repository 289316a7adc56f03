#pragma once
// What the server settings window does besides showing fields: choosing the connection mode,
// testing a LAN server before its settings are kept, and writing them to SysSet.ini.
#include "core/IniFile.h"

#include <QString>

namespace cl::lan {

// The client settings of LAN mode as the user typed them (trimmed by the caller).
struct ServerSettings {
    QString address;      // ServerIP: the server host, for the database server and the service
    QString firebirdPort; // ServerPort: the Firebird server's port
    QString user;         // LoginNetName: the database login of the clients (not SYSDBA)
    QString password;     // PWD, stored Base64-encoded
    QString servicePort;  // ServicePort: chenglan-server's port
    // ServiceKey: chenglan-server's shared key (backups) as typed. The file keeps it derived, so
    // it is never read back: empty on reading, and an empty key on saving keeps the stored one.
    QString serviceKey;
    bool serviceKeyStored = false; // the file holds a key
};

// The settings file's LAN values, the built-in defaults where a key is absent.
ServerSettings readServerSettings(const IniFile& ini);

// Asks chenglan-server for the data folder, then opens the catalogue there with the login and
// reads its list. Empty when all of it worked, else one message that starts with the Chinese
// sentence of what failed and what to check. *setCount (optional) gets the number of sets.
QString testConnection(const ServerSettings& s, int* setCount = nullptr);

// Writes DBType = 929 and every LAN key in one rewrite of the file; false (ini.errorString())
// when it could not be written.
bool saveLan(IniFile& ini, const ServerSettings& s);
// Writes DBType only (local or cloud mode; the cloud key has its own window).
bool saveMode(IniFile& ini, int dbType);

} // namespace cl::lan
