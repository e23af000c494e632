// General tab (page 2): filled by the catalogue work that follows.
#include "catalogue/catalogue.h"

namespace vorlisk {

const CatalogueTab& GeneralTab() {
    static const CatalogueTab tab{TabPage::General, L"TabSheet2", L"常规调整", L"ScrollBox2", {}, std::nullopt};
    return tab;
}

}  // namespace vorlisk
