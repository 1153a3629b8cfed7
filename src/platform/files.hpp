// The app's documents folder and the assets folder.
#pragma once

#include <string>

namespace tr::platform {

class Files {
 public:
  Files(std::string documentsDir, std::string assetsDir);
  // $XDG_DATA_HOME/tessarune, else ~/.local/share/tessarune.
  static std::string defaultDocumentsDir();

  const std::string& documentsDir() const { return documents_; }
  const std::string& assetsDir() const { return assets_; }
  std::string documentPath(const std::string& name) const;   // documentsDir/name
  std::string assetPath(const std::string& relative) const;  // assetsDir/relative
  bool ensureDocumentsDir() const;  // creates it (and parents); false when that fails

 private:
  std::string documents_;
  std::string assets_;
};

}  // namespace tr::platform
