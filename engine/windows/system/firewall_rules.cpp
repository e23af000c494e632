/*
 * Reads and removes the firewall's rules of one name through INetFwPolicy2, which needs COM
 * initialised on the calling thread. PolicyRules fetches the rule collection, and RulesNamed walks
 * it, pairing each rule whose name matches with a record of its direction, action, program and
 * enabled flag. ReadFirewallRules hands back only the records, while RemoveFirewallRulesNotIn
 * removes every rule of the name that no entry of `keep` accounts for. A walk that meets any rule
 * it cannot read fails as a whole, so neither caller acts on a partial list.
 */
#include "engine/windows/system/firewall_rules.h"

#include <windows.h>
#include <netfw.h>

#include "engine/base/text.h"
#include "engine/windows/base/com_ptr.h"

namespace vorlisk {

namespace {

// The rule's own interface is kept with its record so that removal can rename exactly this object.
struct NamedRule {
    ComPtr<INetFwRule> rule;
    FirewallRuleRecord record;
};

ComPtr<INetFwRules> PolicyRules() {
    ComPtr<INetFwPolicy2> policy;
    if (FAILED(CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwPolicy2),
                                policy.ReceiveVoid())))
        return {};
    ComPtr<INetFwRules> rules;
    if (FAILED(policy->get_Rules(rules.Receive()))) return {};
    return rules;
}

// The rules of that name with their records; nothing when any rule cannot be read (it could be one).
std::optional<std::vector<NamedRule>> RulesNamed(INetFwRules& rules, const std::wstring& name) {
    ComPtr<IUnknown> enumerator;
    if (FAILED(rules.get__NewEnum(enumerator.Receive()))) return std::nullopt;
    const ComPtr<IEnumVARIANT> items = enumerator.As<IEnumVARIANT>();
    if (!items) return std::nullopt;
    std::vector<NamedRule> named;
    for (;;) {
        Variant item;
        ULONG fetched = 0;
        if (FAILED(items->Next(1, item.Receive(), &fetched))) return std::nullopt;
        // No item fetched means the enumerator is exhausted: the rules gathered so far are the
        // whole answer, possibly none.
        if (fetched == 0) return named;
        // An item that is not a rule fails the walk rather than being skipped.
        if (item.Get().vt != VT_DISPATCH || !item.Get().pdispVal) return std::nullopt;
        ComPtr<INetFwRule> rule;
        if (FAILED(item.Get().pdispVal->QueryInterface(__uuidof(INetFwRule), rule.ReceiveVoid()))) return std::nullopt;
        Bstr ruleName;
        if (FAILED(rule->get_Name(ruleName.Receive()))) return std::nullopt;
        // The name must match exactly, case included.
        if (ruleName.Text() != name) continue;
        NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
        NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        Bstr program;
        if (FAILED(rule->get_Direction(&direction)) || FAILED(rule->get_Action(&action)) ||
            FAILED(rule->get_Enabled(&enabled)) || FAILED(rule->get_ApplicationName(program.Receive())))
            return std::nullopt;
        FirewallRuleRecord record = RuleRecord(direction, action, program.Text(), enabled != VARIANT_FALSE);
        named.push_back({std::move(rule), std::move(record)});
    }
}

bool Matches(const FirewallRuleRecord& a, const FirewallRuleRecord& b) {
    // The program path is compared ignoring ASCII case; direction, action and enabled must match
    // exactly.
    return a.direction == b.direction && a.action == b.action && a.enabled == b.enabled &&
           EqualsIgnoringAsciiCase(a.program, b.program);
}

}  // namespace

FirewallRuleRecord RuleRecord(long direction, long action, std::wstring program, bool enabled) {
    FirewallRuleRecord record;
    // Values other than in/out or block/allow are recorded as "?".
    record.direction = direction == NET_FW_RULE_DIR_IN ? L"in" : direction == NET_FW_RULE_DIR_OUT ? L"out" : L"?";
    record.action = action == NET_FW_ACTION_BLOCK ? L"block" : action == NET_FW_ACTION_ALLOW ? L"allow" : L"?";
    record.program = std::move(program);
    record.enabled = enabled;
    return record;
}

std::optional<std::vector<FirewallRuleRecord>> ReadFirewallRules(const std::wstring& name) {
    const ComPtr<INetFwRules> rules = PolicyRules();
    // Nothing here means the rules could not be read; an empty list means none has the name.
    if (!rules) return std::nullopt;
    const auto named = RulesNamed(*rules.Get(), name);
    if (!named) return std::nullopt;
    std::vector<FirewallRuleRecord> records;
    for (const NamedRule& rule : *named) records.push_back(rule.record);
    return records;
}

bool RemoveFirewallRulesNotIn(const std::wstring& name, const std::vector<FirewallRuleRecord>& keep) {
    const ComPtr<INetFwRules> rules = PolicyRules();
    if (!rules) return false;
    auto named = RulesNamed(*rules.Get(), name);
    if (!named) return false;
    // Each entry of `keep` accounts for at most one rule. Example: two identical rules with one
    // matching entry keep the first and remove the second.
    std::vector<bool> kept(keep.size(), false);
    unsigned serial = 0;
    for (NamedRule& rule : *named) {
        bool keepIt = false;
        for (std::size_t i = 0; i < keep.size() && !keepIt; ++i)
            if (!kept[i] && Matches(keep[i], rule.record)) kept[i] = keepIt = true;
        if (keepIt) continue;
        // A name no other rule has, so that Remove takes this rule and no other.
        const Bstr unique(L"Vorlisk restore " + std::to_wstring(GetCurrentProcessId()) + L"." +
                          std::to_wstring(GetTickCount64()) + L"." + std::to_wstring(++serial));
        const Bstr original(name);
        // A failure here returns false, and rules removed earlier in the loop stay removed.
        if (!unique.Get() || !original.Get() || FAILED(rule.rule->put_Name(unique.Get()))) return false;
        if (FAILED(rules->Remove(unique.Get()))) {
            rule.rule->put_Name(original.Get());  // the rule stays as it was
            return false;
        }
    }
    // Also true when no rule had the name or every one was kept.
    return true;
}

}  // namespace vorlisk
