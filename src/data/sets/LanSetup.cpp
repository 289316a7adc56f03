/*
 * Maps between SysSet.ini and ServerSettings, checks a LAN server in two stages and writes the
 * settings back. testConnection asks the directory service first, since opening the catalogue
 * needs the data folder it returns. Each stage's DbError becomes a message with advice for that
 * stage.
 */
#include "data/sets/LanSetup.h"

#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/sets/AccountSets.h"
#include "data/sets/DirServiceClient.h"
#include "data/driver/EngineErrors.h"

namespace cl::lan {

ServerSettings readServerSettings(const IniFile& ini) {
    const SysSettings d = loadServerSettings(ini);
    ServerSettings s;
    s.address = d.serverIP;
    s.firebirdPort = d.serverPort;
    s.user = d.loginNetName;
    s.password = d.serverPassword;
    // The file keeps the port as a number; the form shows it as text.
    s.servicePort = QString::number(d.servicePort);
    // Only whether a key is stored; the key itself is not copied into the settings.
    s.serviceKeyStored = !d.serviceKey.isEmpty();
    return s;
}

QString testConnection(const ServerSettings& s, int* setCount) {
    // toUInt gives 0 for text that is not a number, so empty, invalid or out-of-range text (such
    // as "70000") uses the default service port.
    const uint port = s.servicePort.toUInt();
    QString folder;
    try {
        folder = db::askDataFolder(s.address, port > 0 && port <= 65535 ? quint16(port) : sysset::DefaultServicePort);
    } catch (const db::DbError& e) {
        return QStringLiteral("连接测试失败。") + db::adviseServiceError(e.message());
    }
    try {
        db::ConnectParams p;
        p.protocol = QStringLiteral("TCPIP");
        // Firebird's remote form "host/port", from the address and the Firebird port field.
        p.server = s.address + QLatin1Char('/') + s.firebirdPort;
        p.userName = s.user;
        p.password = s.password;
        AccountSetCatalogue catalogue;
        catalogue.openRemote(p, folder);
        const int count = int(catalogue.list().size());
        // Written only when the list was read.
        if (setCount) *setCount = count;
    } catch (const db::DbError& e) {
        return QStringLiteral("连接测试失败。") + db::adviseEngineError(e.message(), db::EngineSite::Server);
    }
    return {};
}

bool saveLan(IniFile& ini, const ServerSettings& s) {
    using namespace sysset;
    // The writes between beginUpdate and endUpdate become one rewrite of the file.
    ini.beginUpdate();
    ini.writeInt(SectionSys, DBType, DbTypeLan);
    ini.writeString(SectionServer, ServerIP, s.address);
    ini.writeString(SectionServer, ServerPort, s.firebirdPort);
    ini.writeString(SectionServer, LoginNetName, s.user);
    ini.writeString(SectionServer, PWD, base64EncodeText(s.password));
    ini.writeString(SectionServer, ServicePort, s.servicePort);
    if (!ini.endUpdate()) return false;
    // The key is written afterwards by writeServiceKey; an empty key skips it, keeping the stored
    // one.
    return s.serviceKey.isEmpty() || writeServiceKey(ini, s.serviceKey);
}

bool saveMode(IniFile& ini, int dbType) {
    return ini.writeInt(sysset::SectionSys, sysset::DBType, dbType);
}

} // namespace cl::lan
