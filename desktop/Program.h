#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "desktop/AdKitStandIn.h"
#include "desktop/DataFolder.h"
#include "desktop/Options.h"
#include "desktop/VideoStandIn.h"
#include "desktop/server/LocalServer.h"
#include "platform/Heap.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/PageProcessRenderer.h"
#include "platform/sdl/FrameLoop.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/TtfTextPainter.h"
#include "platform/storage/SqliteStore.h"

namespace desktop {

/// Where the game looks for its assets, the first folder first.
std::vector<std::filesystem::path> assetFolders(const Options& options);

/// Hands the game's requests on, each post to the local server, once there is one, with that
/// server's secret, which the game is then not given back.
class SigningTransport final : public engine::HttpTransport {
public:
    SigningTransport(engine::HttpTransport& carrier, const std::optional<LocalServer>& server)
        : m_carrier(&carrier), m_server(&server) {}

    void send(engine::HttpRequest request, Done done) override;

private:
    engine::HttpTransport* m_carrier;
    const std::optional<LocalServer>* m_server;
};

/// The game on a desktop: every service for real, wired to one engine in one window.
class Program {
public:
    /// Returns with the title menu on show. Throws std::runtime_error, with one line for the
    /// player, if that cannot be done.
    explicit Program(const Options& options);

    platform::FrameLoop& loop() { return m_loop; }
    /// Runs the frame loop until the player quits with everything saved, or quits a second time
    /// after being told that something is not. Returns false in that case.
    bool run();

private:
    std::map<std::string, std::string> addresses(const Options& options);

    // In the order of their making; each may use those before it.
    platform::Heap m_heap;
    engine::Application& m_application;
    platform::AssetFolders m_assets;
    DataFolder m_data;
    platform::SqliteStore m_store;
    platform::Window m_window;
    platform::TtfTextPainter m_text;
    platform::MixerAudio m_audio;
    std::optional<LocalServer> m_server;
    platform::CurlTransport m_curl;
    SigningTransport m_http{m_curl, m_server};
    platform::PageProcessRenderer m_pages;
    AdKitStandIn m_ads;
    VideoStandIn m_video;
    engine::Engine m_engine;
    platform::FrameLoop m_loop;
};

}  // namespace desktop
