/*
 * Lists the playback sinks of a PulseAudio server through a private main loop run on the calling
 * thread, with one deadline shared by every wait. sinks() connects without autospawn and runs the
 * loop until the context is ready. It then starts two queries whose callbacks fill a Query and
 * count down its pending counter, and runs the loop until both have reported. Loop owns the main
 * loop and the context and releases them on every return path. The default sink is marked by its
 * name and moved to the front.
 */
#include "platform/soundServer.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcSoundServer, "dq.platform.soundserver")

namespace sound_server {
namespace {

struct Query {
    // found and names stay parallel: entry i of each describes the same sink.
    std::vector<Sink> found;
    QByteArray defaultName;
    std::vector<QByteArray> names;
    // The number of queries still expected to report; each query lowers it when it reports its end
    // or an error.
    int pending = 0;
    bool failed = false;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *q = static_cast<Query *>(userdata);
    if (info && info->default_sink_name)
        q->defaultName = info->default_sink_name;
    --q->pending;
}

void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *q = static_cast<Query *>(userdata);
    // The callback is called once per sink with eol 0, then once more with a positive eol at the
    // end, or with a negative eol on error.
    if (eol < 0) {
        q->failed = true;
        --q->pending;
        return;
    }
    if (eol > 0) {
        --q->pending;
        return;
    }
    Sink s;
    // A sink without a description shows its internal name.
    s.description = QString::fromUtf8(info->description && *info->description ? info->description : info->name);
    s.channels = info->sample_spec.channels;
    q->found.push_back(s);
    q->names.emplace_back(info->name);
}

struct Loop {
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = nullptr;
    ~Loop()
    {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }
    // Runs the loop until `done` or the deadline; false on the deadline or a
    // failed connection.
    template <typename Done>
    bool runUntil(Done done, const QDeadlineTimer &deadline)
    {
        // done is checked before the state, so a wait that has finished succeeds even if the
        // connection drops afterwards.
        while (!done()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED || deadline.hasExpired())
                return false;
            // Wake at least every 50 ms to look at the deadline.
            if (pa_mainloop_prepare(loop, 50 * 1000) < 0 || pa_mainloop_poll(loop) < 0
                || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }
};

} // namespace

std::vector<Sink> sinks(int timeoutMs, bool *silent)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (silent)
        *silent = false;
    Loop l;
    if (!l.loop)
        return {};
    l.context = pa_context_new(pa_mainloop_get_api(l.loop), "dqplayer");
    // PA_CONTEXT_NOAUTOSPAWN keeps a missing server from being started.
    if (!l.context || pa_context_connect(l.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return {};
    const bool ready = l.runUntil([&l] { return pa_context_get_state(l.context) == PA_CONTEXT_READY; }, deadline);
    if (!ready) {
        const pa_context_state_t state = pa_context_get_state(l.context);
        // Past the socket, a server that says nothing is there all the same.
        const bool taken = state == PA_CONTEXT_AUTHORIZING || state == PA_CONTEXT_SETTING_NAME;
        if (silent)
            *silent = taken;
        qCDebug(lcSoundServer) << (taken ? "the sound server does not answer" : "no sound server:")
                               << pa_strerror(pa_context_errno(l.context));
        return {};
    }

    Query q;
    // Two callbacks are expected; a request that cannot be issued lowers the count at once, so the
    // wait below still ends.
    q.pending = 2;
    if (pa_operation *op = pa_context_get_server_info(l.context, onServerInfo, &q))
        pa_operation_unref(op);
    else
        --q.pending;
    if (pa_operation *op = pa_context_get_sink_info_list(l.context, onSinkInfo, &q))
        pa_operation_unref(op);
    else
        q.failed = true, --q.pending;
    if (!l.runUntil([&q] { return q.pending <= 0; }, deadline) || q.failed) {
        if (silent)
            *silent = pa_context_get_state(l.context) == PA_CONTEXT_READY;
        return {};
    }

    // If the default name is empty, for example because the server info never arrived, no sink is
    // marked.
    for (size_t i = 0; i < q.found.size(); ++i)
        q.found[i].isDefault = q.names[i] == q.defaultName;
    // The partition is stable, so the other sinks keep the server's order: sinks A, B, C with B as
    // the default come back as B, A, C.
    std::stable_partition(q.found.begin(), q.found.end(), [](const Sink &s) { return s.isDefault; });
    return q.found;
}

} // namespace sound_server
