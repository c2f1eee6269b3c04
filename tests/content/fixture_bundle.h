/*
 * Copies the fixture files for each object and sets VELTRISA_ASSETS_DIR to the copy while the
 * object lives. A test constructs it first, changes files through edit, write or remove, and only
 * then starts a load. The constructor and the destructor both reset the loaded content after
 * switching the variable, so catalogues read from one directory are not used with the other.
 */
#pragma once
// A copy of the small fixture bundle in a temporary directory, which a test may change
// before pointing the app at it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/content/content_testing.h"

namespace veltrisa::testing {

class FixtureBundle {
 public:
  FixtureBundle() {
    const QString from = QStringLiteral(VELTRISA_FIXTURES "/content/bundle");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString src = it.next();
      const QString rel = QDir(from).relativeFilePath(src);
      QDir().mkpath(QFileInfo(path(rel)).path());
      QFile::copy(src, path(rel));
      // A copied file takes over the source's permissions, so a read-only source tree would
      // otherwise give copies that cannot be rewritten.
      QFile(path(rel)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    previous_ = qgetenv("VELTRISA_ASSETS_DIR");
    qputenv("VELTRISA_ASSETS_DIR", dir_.path().toLocal8Bit());
    content::testing::resetContent();
  }
  ~FixtureBundle() {
    qputenv("VELTRISA_ASSETS_DIR", previous_);
    content::testing::resetContent();
  }

  QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

  nlohmann::ordered_json read(const QString& rel) const {
    std::ifstream in(path(rel).toStdString());
    return nlohmann::ordered_json::parse(in);
  }
  void write(const QString& rel, const nlohmann::ordered_json& j) const { writeText(rel, j.dump()); }
  void writeText(const QString& rel, const std::string& text) const {
    std::ofstream out(path(rel).toStdString(), std::ios::trunc);
    out << text;
  }
  void edit(const QString& rel, const std::function<void(nlohmann::ordered_json&)>& change) const {
    auto j = read(rel);
    change(j);
    write(rel, j);
  }
  void remove(const QString& rel) const { QFile::remove(path(rel)); }

 private:
  // Destroyed after the destructor body, so the files are still there during the reset.
  QTemporaryDir dir_;
  QByteArray previous_;
};

}  // namespace veltrisa::testing
