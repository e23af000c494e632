// Built-in apps tab (page 4): filled by the catalogue work that follows.
#include "catalogue/catalogue.h"

namespace vorlisk {

const CatalogueTab& BuiltInAppsTab() {
    static const CatalogueTab tab{TabPage::BuiltInApps, L"TabSheet3", L"Windows应用程序", L"ScrollBox3", {}, std::nullopt};
    return tab;
}

}  // namespace vorlisk
