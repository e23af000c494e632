// Privacy tab (page 1): filled by the catalogue work that follows.
#include "catalogue/catalogue.h"

namespace vorlisk {

const CatalogueTab& PrivacyTab() {
    static const CatalogueTab tab{TabPage::Privacy, L"TabSheet1", L"隐私调整", L"ScrollBox1", {}, std::nullopt};
    return tab;
}

}  // namespace vorlisk
