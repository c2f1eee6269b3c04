// Every test program runs inside a Qt GUI application (under the virtual display when
// there is one, else offscreen), with its own empty data directory.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/engine/shutdown.h"
#include "app/wiring/app_wiring.h"

namespace {
// True when the X display named in DISPLAY accepts a connection on its local socket.
bool displayAnswers() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return display != nullptr;
  const std::string number = std::string(display + 1).substr(0, std::string(display + 1).find('.'));
  const std::string path = "/tmp/.X11-unix/X" + number;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  // Without a display that answers, draw offscreen rather than abort.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (qEnvironmentVariableIsEmpty("DISPLAY") || !displayAnswers()))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("VELTRISA_DATA_DIR", data.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("VeltrisaTests"));
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  // The rooms are connected as the app connects them at start-up.
  veltrisa::installAppWiring();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  veltrisa::engine::dropQueuedCalls();
  return result;
}
