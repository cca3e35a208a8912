#include "platform/jet/ConnectionText.h"

#include "platform/jet/JetError.h"

#include <QStringList>

namespace qv::jet {

ConnectionText ConnectionText::parse(const QString& text) {
    ConnectionText result;
    bool haveSource = false;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("provider")) {
            if (!value.trimmed().startsWith(QLatin1String("microsoft.jet.oledb"),
                                            Qt::CaseInsensitive))
                throw JetError(JetError::BadConnectionText,
                               QStringLiteral("找不到提供程序“%1”。").arg(value.trimmed()));
        } else if (key == QLatin1String("data source")) {
            result.dataSource = value;
            haveSource = true;
        } else if (key == QLatin1String("jet oledb:database password")) {
            result.password = value;
        }
    }
    if (!haveSource || result.dataSource.trimmed().isEmpty())
        throw JetError(JetError::BadConnectionText,
                       QStringLiteral("连接字符串中没有指定数据库文件。"));
    return result;
}

QString ConnectionText::build(const QString& path, const QString& password) {
    return QStringLiteral("Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=") + path +
           QStringLiteral(";Jet OLEDB:database Password=") + password;
}

} // namespace qv::jet
