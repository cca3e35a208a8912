#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Brings the product information under HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Infomation and the
// autostart value "Backup" up to date, writing only values that differ from what is stored.
// Refused writes (no rights) go unnoticed; other failures are shown and start-up goes on.
void WriteProductInfo();

// The same for a given program folder (and that folder's registry store); returns the names of
// the values it wrote, in order.
QStringList WriteProductInfo(const QString& programFolder);

// The key and value names, for those who read them back.
QString ProductInfoKey();
QString AutostartKey();

} // namespace qv
