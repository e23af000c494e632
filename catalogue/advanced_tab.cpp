// Advanced tab (page 3): filled by the catalogue work that follows.
#include "catalogue/catalogue.h"

namespace vorlisk {

const CatalogueTab& AdvancedTab() {
    static const CatalogueTab tab{TabPage::Advanced, L"TabSheet4", L"高级调整", L"ScrollBox6", {}, std::nullopt};
    return tab;
}

}  // namespace vorlisk
