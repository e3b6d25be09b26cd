/*
 * Goes through the root entries one by one, because Qt's own resource paths are case-sensitive;
 * the first match decides, and one that cannot be opened gives nothing.
 */
#include "ui/qt/ProgramResource.h"

#include <QDir>
#include <QFile>

namespace nalvik {

std::optional<QByteArray> OpenProgramResource(QStringView name) {
    const QDir root(QStringLiteral(":/"));
    for (const QString& entry : root.entryList(QDir::Files)) {
        if (name.compare(entry, Qt::CaseInsensitive) != 0) continue;
        QFile file(root.filePath(entry));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }
    return std::nullopt;
}

}  // namespace nalvik
