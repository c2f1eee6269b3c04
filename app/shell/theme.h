#pragma once
// The app's one visual theme: the palette, the brand font and the text styles, reached from
// QML as the singleton Theme.
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veltrisa {

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor navy MEMBER navy CONSTANT)
  Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
  Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
  Q_PROPERTY(QColor slate MEMBER slate CONSTANT)
  Q_PROPERTY(QColor indigo MEMBER indigo CONSTANT)
  Q_PROPERTY(QColor lavender MEMBER lavender CONSTANT)
  Q_PROPERTY(QColor mist MEMBER mist CONSTANT)
  Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
  Q_PROPERTY(QColor border MEMBER border CONSTANT)
  Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
  Q_PROPERTY(QColor error MEMBER error CONSTANT)
  Q_PROPERTY(QColor badgeRed MEMBER badgeRed CONSTANT)
  Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
  Q_PROPERTY(QColor paper MEMBER paper CONSTANT)
  Q_PROPERTY(QColor topBar MEMBER topBar CONSTANT)
  Q_PROPERTY(QColor white MEMBER white CONSTANT)
  Q_PROPERTY(QColor snackAction MEMBER snackAction CONSTANT)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
  Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
  Q_PROPERTY(QString outlinedIconFamily READ outlinedIconFamily CONSTANT)

 public:
  explicit Theme(QObject* parent = nullptr) : QObject(parent) {}

  const QColor navy{0x1E, 0x3A, 0x6C};
  const QColor accent = blend(QColor(0x1E, 0x3A, 0x6C), QColor(0x1B, 0x14, 0x64), 0.18);
  const QColor ink{0x12, 0x16, 0x26};
  const QColor slate{0x5A, 0x61, 0x78};
  const QColor indigo{0x3B, 0x23, 0xC4};
  const QColor lavender{0xEC, 0xE9, 0xFF};
  const QColor mist{0xEC, 0xEF, 0xF6};
  const QColor outline{0xD0, 0xD6, 0xE2};
  const QColor border{0xE2, 0xE6, 0xEF};
  const QColor divider{0xE9, 0xEC, 0xF3};
  const QColor error{0xB4, 0x23, 0x18};
  const QColor badgeRed{0xD9, 0x2D, 0x20};
  const QColor muted{0x9A, 0xA1, 0xB5};
  const QColor paper{0xF7, 0xF5, 0xF0};
  const QColor topBar{0xF3, 0xF5, 0xFA};
  const QColor white{0xFF, 0xFF, 0xFF};
  const QColor snackAction = blend(QColor(0x1E, 0x3A, 0x6C), QColor(0xFF, 0xFF, 0xFF), 0.45);

  // The family in use: the bundled brand font, or the system sans when it could not load.
  static QString fontFamily();
  // The icon fonts (filled and outlined), drawn by icon name.
  static QString iconFamily() { return QStringLiteral("Material Icons"); }
  static QString outlinedIconFamily() { return QStringLiteral("Material Icons Outlined"); }
  // Registers the bundled font files once; answers whether the brand family is available.
  static bool loadBrandFont();
  // The families tried, in order, for the characters the app's font lacks: Greek and
  // Cyrillic, Arabic, Devanagari, Thai, then the Han, kana and Hangul families with the one
  // of the locale ("ja", "ko", "zh", "zh_Hant") first, so shared Han characters take its forms.
  static QStringList fallbackFamilies(const QString& localeName);
  // Sets those families as the substitutes of the app's font; called at each language switch.
  static void applyFallbacks(const QString& localeName);

  // A text style by role ("displaySmall", "titleLarge", "bodyMedium", "labelSmall", …).
  Q_INVOKABLE QFont font(const QString& role) const;
  // Its line height as a multiple of the size (1 where the role keeps the default).
  Q_INVOKABLE qreal lineHeight(const QString& role) const;

  static QColor blend(const QColor& from, const QColor& to, double t);
};

}  // namespace veltrisa
