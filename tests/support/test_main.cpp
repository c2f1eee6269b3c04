// Every test program runs inside a Qt GUI application (under the virtual display when
// there is one, else offscreen), with its own empty data directory.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("VELTRISA_DATA_DIR", data.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("VeltrisaTests"));
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
