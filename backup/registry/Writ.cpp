/*
 * Wraps a registry store for reads, writes and value deletions addressed by a numeric root
 * selector; an unknown selector is a quiet no-op, and any exception becomes a Corrupt result. Only
 * Corrupt results are shown, as one damaged-store message per call, while other refusals pass
 * silently.
 */
#include "backup/registry/Writ.h"

#include "backup/registry/dsWritdata1.h"
#include "platform/ui/DialogService.h"

namespace qv {

namespace {

void reportDamagedStore() {
    ui::showMessage(QStringLiteral("注册表文件损坏！"), QStringLiteral("错误!"),
                    ui::MessageIcon::Exclamation, ui::MessageButtons::Ok);
}

// Refusals by the system (no rights, store busy) pass unnoticed; only a store that can no longer
// be read as one is a failure worth telling.
bool isFailure(const registry::Result& result) {
    return result.status == registry::Status::Corrupt;
}

// Trims spaces only, not tabs; ReadData applies it to the key path, so "  SOFTWARE " is read as
// "SOFTWARE".
QString withoutBlanks(const QString& text) {
    int first = 0;
    int last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

Writ::Writ() = default;

Writ::Writ(const registry::RegistryStore& store) : store_(store) {}

registry::Result Writ::writeValue(qint16 iI, const QString& sPt, const QString& spN,
                                  const QString& spD) {
    const auto root = registry::rootFromSelector(iI);
    // Unknown selector: NoRoot is returned and nothing is shown.
    if (!root)
        return registry::Result::failure(registry::Status::NoRoot, {});
    registry::Result result;
    try {
        result = store_.setValue(*root, sPt, spN, spD);
    } catch (...) {
        result = registry::Result::failure(registry::Status::Corrupt, {});
    }
    if (isFailure(result))
        reportDamagedStore();
    return result;
}

// Same as writeValue, with the result discarded.
void Writ::WritData(qint16 iI, const QString& sPt, const QString& spN, const QString& spD) {
    writeValue(iI, sPt, spN, spD);
}

// Returns an empty string for an unknown selector or when reading throws.
QString Writ::ReadData(qint16 iI, const QString& sPt, const QString& spN) {
    const auto root = registry::rootFromSelector(iI);
    if (!root)
        return {};
    try {
        return ReadRegValue(store_, *root, withoutBlanks(sPt), spN);
    } catch (...) {
        return {};
    }
}

void Writ::Del_Reg(qint16 iI, const QString& sPt, const QString& spN) {
    const auto root = registry::rootFromSelector(iI);
    if (!root)
        return;
    registry::Result result;
    try {
        // Under these two roots the key must already exist; under the others it is created first,
        // then the value is deleted.
        const bool openOnly =
            *root == registry::Root::ClassesRoot || *root == registry::Root::LocalMachine;
        if (openOnly) {
            result = store_.keyExists(*root, sPt);
            // A missing key ends quietly; only a Corrupt check is reported.
            if (!result.ok())
                return isFailure(result) ? reportDamagedStore() : void();
        } else {
            result = store_.createKey(*root, sPt);
            if (isFailure(result))
                return reportDamagedStore();
        }
        result = store_.deleteValue(*root, sPt, spN);
    } catch (...) {
        result = registry::Result::failure(registry::Status::Corrupt, {});
    }
    if (isFailure(result))
        reportDamagedStore();
}

} // namespace qv
