// Whether a firewall rule of a name exists, through the firewall's COM interface. The rules are
// walked by name: INetFwRules::Item finds one rule only (several may share a name), and Wine lacks it.
#include <windows.h>
#include <netfw.h>

#include "engine/model/target_answers.h"
#include "engine/windows/base/com_ptr.h"
#include "engine/windows/reads/target_read_parts.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {

namespace {

std::optional<std::vector<std::wstring>> ListRuleNames() {
    ComPtr<INetFwPolicy2> policy;
    if (FAILED(CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwPolicy2),
                                policy.ReceiveVoid())))
        return std::nullopt;
    ComPtr<INetFwRules> rules;
    if (FAILED(policy->get_Rules(rules.Receive()))) return std::nullopt;
    ComPtr<IUnknown> enumerator;
    if (FAILED(rules->get__NewEnum(enumerator.Receive()))) return std::nullopt;
    const ComPtr<IEnumVARIANT> items = enumerator.As<IEnumVARIANT>();
    if (!items) return std::nullopt;
    return RuleNames(*items.Get());
}

}  // namespace

std::optional<std::vector<std::wstring>> RuleNames(IEnumVARIANT& rules) {
    std::vector<std::wstring> names;
    for (;;) {
        Variant item;
        ULONG fetched = 0;
        const HRESULT result = rules.Next(1, item.Receive(), &fetched);
        if (FAILED(result)) return std::nullopt;
        if (fetched == 0) return names;  // S_FALSE: the end
        // A rule that cannot be read could be the one asked for.
        if (item.Get().vt != VT_DISPATCH || !item.Get().pdispVal) return std::nullopt;
        ComPtr<INetFwRule> rule;
        if (FAILED(item.Get().pdispVal->QueryInterface(__uuidof(INetFwRule), rule.ReceiveVoid()))) return std::nullopt;
        Bstr name;
        if (FAILED(rule->get_Name(name.Receive()))) return std::nullopt;
        names.push_back(name.Text());
    }
}

TargetState ReadFirewallRule(const std::wstring& ruleName) {
    const ComScope com;  // outlives every COM pointer of the walk
    if (!com.Usable()) return Unreadable();
    return RuleState(ListRuleNames(), ruleName);
}

}  // namespace vorlisk
