#pragma once
// Where the hosted backend lives and the publishable key that identifies the app to it.
// Both are build settings (empty by default); the environment variables of the same names
// override them for manual runs.
#include <QString>

namespace veltrisa::backend {

struct BackendConfig {
  QString baseUrl;  // an origin such as https://example.test, without a trailing slash
  QString publishableKey;

  // Empty when usable, else why not.
  QString problem() const;
  bool usable() const { return problem().isEmpty(); }

  // The build settings, with VELTRISA_BACKEND_URL / VELTRISA_BACKEND_KEY from the
  // environment taking precedence when set.
  static BackendConfig fromBuild();
};

}  // namespace veltrisa::backend
