#include "gameserver/countries.hpp"

#include <GeoIP.h>

#include <cctype>
#include <fstream>

namespace tr::gameserver {

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Codes the database uses for regions and proxies rather than countries.
bool isPseudoCountry(const std::string& iso) {
  return iso == "eu" || iso == "ap" || iso == "a1" || iso == "a2" || iso == "o1" || iso == "xx";
}

}  // namespace

bool isCountryCode(const std::string& text) {
  return text.size() == 2 && text[0] >= 'a' && text[0] <= 'z' && text[1] >= 'a' && text[1] <= 'z';
}

std::unique_ptr<GeoIpLocator> GeoIpLocator::open(const std::filesystem::path& ipv4Path,
                                                 const std::filesystem::path& ipv6Path) {
  std::unique_ptr<GeoIpLocator> locator(new GeoIpLocator());
  std::error_code ec;
  if (std::filesystem::exists(ipv4Path, ec)) locator->v4_ = GeoIP_open(ipv4Path.c_str(), GEOIP_MEMORY_CACHE);
  if (std::filesystem::exists(ipv6Path, ec)) locator->v6_ = GeoIP_open(ipv6Path.c_str(), GEOIP_MEMORY_CACHE);
  if (!locator->v4_ && !locator->v6_) return nullptr;
  return locator;
}

GeoIpLocator::~GeoIpLocator() {
  if (v4_) GeoIP_delete(static_cast<GeoIP*>(v4_));
  if (v6_) GeoIP_delete(static_cast<GeoIP*>(v6_));
}

std::optional<std::string> GeoIpLocator::countryOf(const std::string& address) const {
  GeoIPLookup gl{};
  const char* code = nullptr;
  if (address.find(':') == std::string::npos) {
    if (v4_) code = GeoIP_country_code_by_addr_gl(static_cast<GeoIP*>(v4_), address.c_str(), &gl);
  } else if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos) {
    if (v4_) code = GeoIP_country_code_by_addr_gl(static_cast<GeoIP*>(v4_), address.c_str() + 7, &gl);
  } else if (v6_) {
    code = GeoIP_country_code_by_addr_v6_gl(static_cast<GeoIP*>(v6_), address.c_str(), &gl);
  }
  if (!code) return std::nullopt;
  std::string iso = lower(code);
  if (!isCountryCode(iso) || isPseudoCountry(iso)) return std::nullopt;
  return iso;
}

std::optional<std::string> GeoIpLocator::nameOf(const std::string& iso) const {
  const int id = GeoIP_id_by_code(upper(iso).c_str());
  if (id <= 0) return std::nullopt;
  const char* name = GeoIP_name_by_id(id);
  if (!name || !*name) return std::nullopt;
  return std::string(name);
}

CountryDirectory::CountryDirectory(std::shared_ptr<const CountryLocator> locator,
                                   std::optional<std::filesystem::path> listPath,
                                   std::optional<std::string> defaultCountry)
    : locator_(std::move(locator)) {
  if (listPath) {
    std::ifstream in(*listPath);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string iso = lower(line.substr(0, tab));
      std::string name = line.substr(tab + 1);
      if (isCountryCode(iso) && !name.empty()) names_[iso] = upper(name);
    }
  }
  if (defaultCountry && countable(lower(*defaultCountry))) {
    defaultCountry_ = lower(*defaultCountry);
  } else {
    defaultCountry_ = kNoCountry;
  }
}

bool CountryDirectory::countable(const std::string& iso) const {
  if (!isCountryCode(iso) || isPseudoCountry(iso)) return false;
  return names_.empty() || names_.count(iso) > 0;
}

std::string CountryDirectory::countryOfAddress(const std::string& address) const {
  if (locator_) {
    if (auto iso = locator_->countryOf(address); iso && countable(*iso)) return *iso;
  }
  return defaultCountry_;
}

std::string CountryDirectory::nameOf(const std::string& iso) const {
  if (iso == kNoCountry) return "";
  if (auto it = names_.find(iso); it != names_.end()) return it->second;
  if (locator_) {
    if (auto name = locator_->nameOf(iso)) return upper(*name);
  }
  return upper(iso);
}

}  // namespace tr::gameserver
