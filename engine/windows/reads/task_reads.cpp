// A scheduled task's enabled state through the Task Scheduler's COM interface.
#include <windows.h>
#include <taskschd.h>

#include "engine/model/target_answers.h"
#include "engine/windows/base/com_ptr.h"
#include "engine/windows/reads/read_connections.h"
#include "engine/windows/reads/target_reads.h"

namespace vorlisk {

namespace {

TaskAnswer Failed(TaskAnswer::Step step, HRESULT result) {
    return {step, static_cast<std::uint32_t>(result), false};
}

HRESULT Connect(ComPtr<ITaskService>& connected) {
    ComPtr<ITaskService> service;
    HRESULT result = CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                      service.ReceiveVoid());
    if (FAILED(result)) return result;
    // Empty: this computer, as the caller's own account.
    const Variant none;
    result = service->Connect(none.Get(), none.Get(), none.Get(), none.Get());
    if (SUCCEEDED(result)) connected = std::move(service);
    return result;
}

TaskAnswer QueryTask(ComPtr<ITaskService>& service, const std::wstring& taskPath) {
    using Step = TaskAnswer::Step;
    if (!service) {
        const HRESULT result = Connect(service);
        if (FAILED(result)) return Failed(Step::Connect, result);
    }
    const TaskLocation location = SplitTaskPath(taskPath);
    const Bstr folderPath(location.folder), name(location.name);
    // A string that could not be made would ask for the root folder or for no task at all.
    if (!folderPath.Get() || !name.Get()) return Failed(Step::Connect, E_OUTOFMEMORY);
    ComPtr<ITaskFolder> folder;
    HRESULT result = service->GetFolder(folderPath.Get(), folder.Receive());
    if (FAILED(result)) return Failed(Step::Folder, result);
    ComPtr<IRegisteredTask> task;
    result = folder->GetTask(name.Get(), task.Receive());
    if (FAILED(result)) return Failed(Step::Task, result);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    result = task->get_Enabled(&enabled);
    if (FAILED(result)) return Failed(Step::Enabled, result);
    return {Step::None, 0, enabled != VARIANT_FALSE};
}

}  // namespace

TargetState ReadTaskEnabled(const std::wstring& taskPath) {
    ReadConnections* kept = ReadConnections::Current();
    if (!kept) {
        const ComScope com;
        if (!com.Usable()) return Unreadable();
        ComPtr<ITaskService> service;
        return TaskEnabledState(QueryTask(service, taskPath));
    }
    if (!kept->com) kept->com.emplace();
    if (!kept->com->Usable()) return Unreadable();
    const TargetState state = TaskEnabledState(QueryTask(kept->scheduler, taskPath));
    // The service may have restarted since: a read that failed connects anew next time.
    if (state.kind == TargetState::Kind::Unreadable) kept->scheduler.Reset();
    return state;
}

}  // namespace vorlisk
