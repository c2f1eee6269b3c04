#pragma once
// A fresh in-memory preference store installed as the app-wide instance, with what was
// logged captured.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"

namespace veltrisa::testing {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<prefs::MemoryPreferenceStore>();
    prefs::install(store);
    log::setSink([this](const QString& line) { logged << line; });
  }
  void TearDown() override {
    log::setSink({});
    prefs::reset();
  }
  template <typename F>
  void load(F loader) {
    ASSERT_TRUE(waitFor(loader()));
  }
  QString text(const QString& key) const { return store->getString(key).value_or(QStringLiteral("<absent>")); }
  bool loggedContaining(const QString& part) const {
    for (const QString& l : logged)
      if (l.contains(part)) return true;
    return false;
  }

  std::shared_ptr<prefs::MemoryPreferenceStore> store;
  QStringList logged;
};

}  // namespace veltrisa::testing
