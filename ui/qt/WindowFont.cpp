#include "ui/qt/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace nalvik {

namespace {

// DejaVu Sans Condensed runs about as wide as Tahoma. Without either, the default face (most
// often DejaVu Sans, a tenth wider than Tahoma) is narrowed to match.
const QStringList Families = {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")};
constexpr int NarrowedStretch = 88;

bool HasAFamily() {
    for (const QString& family : Families)
        if (QFontDatabase::hasFamily(family)) return true;
    return false;
}

}  // namespace

QFont WindowFont(int pixelSize) {
    static const bool hasAFamily = HasAFamily();
    QFont font;
    font.setFamilies(Families);
    font.setPixelSize(pixelSize);
    if (!hasAFamily) font.setStretch(NarrowedStretch);
    return font;
}

}  // namespace nalvik
