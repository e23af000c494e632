#include "engine/model/target_answers.h"

#include "engine/base/file_mask.h"

namespace vorlisk {

TargetState ServiceStartState(const ServiceAnswer& answer) {
    if (answer.error == kErrorServiceDoesNotExist) return NotApplicable();
    if (answer.error != 0) return Unreadable();
    switch (answer.startType) {
    case 0: return Word(L"boot");
    case 1: return Word(L"system");
    // A delay that cannot be asked (Wine refuses the query) leaves what was read: the service starts
    // automatically, and a start type it does not say is not guessed.
    case 2: return Word(answer.delayedAuto.value_or(false) ? L"delayed-auto" : L"auto");
    case 3: return Word(L"demand");
    case 4: return Word(L"disabled");
    }
    return Unreadable();
}

TaskLocation SplitTaskPath(const std::wstring& taskPath) {
    std::wstring path = taskPath;
    if (path.empty() || path.front() != L'\\') path.insert(path.begin(), L'\\');
    const std::size_t last = path.find_last_of(L'\\');
    return {last == 0 ? L"\\" : path.substr(0, last), path.substr(last + 1)};
}

TargetState TaskEnabledState(const TaskAnswer& answer) {
    using Step = TaskAnswer::Step;
    if (answer.failed == Step::None) return Word(answer.enabled ? L"enabled" : L"disabled");
    const bool notFound = answer.result == kHresultFileNotFound || answer.result == kHresultPathNotFound;
    if (notFound && (answer.failed == Step::Folder || answer.failed == Step::Task)) return NotApplicable();
    return Unreadable();
}

TargetState PackageState(const PackageAnswer& answer, const std::wstring& pattern) {
    // A missing repository says nothing about the packages: the location is not a documented one.
    if (answer.error != 0) return Unreadable();
    // As Get-AppxPackage's -like: the whole name against *pattern*, letters without regard to case.
    // Package names are ASCII letters, digits, "." and "-", where the mask matcher and PowerShell agree.
    const std::wstring mask = L"*" + pattern + L"*";
    for (const std::wstring& key : answer.keyNames)
        if (MatchesMask(key.substr(0, key.find(L'_')), mask)) return Word(L"installed");
    return Absent();
}

TargetState RuleState(const std::optional<std::vector<std::wstring>>& ruleNames, const std::wstring& ruleName) {
    if (!ruleNames) return Unreadable();
    for (const std::wstring& name : *ruleNames)
        if (name == ruleName) return Word(L"present");
    return Absent();
}

TargetState HibernationState(std::optional<bool> hiberFilePresent) {
    if (!hiberFilePresent) return Unreadable();
    return Word(*hiberFilePresent ? L"on" : L"off");
}

}  // namespace vorlisk
