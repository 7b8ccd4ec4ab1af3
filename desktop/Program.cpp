#include "desktop/Program.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "Classes/MorvelApplication.h"
#include "Classes/foundation/BaseScene.h"
#include "engine/MessageBox.h"
#include "platform/net/ChildProcess.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

fs::path besideProgram(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

platform::AssetFolders findAssets(const Options& options) {
    platform::AssetFolders assets(assetFolders(options));

    // Without these there is not even a title menu, or a way to tell the player so.
    for (const std::string name :
         {"0.jpg", "MainNode.plist", "MainNode.png", platform::TtfTextPainter::DISPLAY_FONT_FILE}) {
        if (!assets.find(name)) {
            throw std::runtime_error("the assets are missing: no " + name + " in " +
                                     besideProgram("assets").string());
        }
    }
    return assets;
}

/// What the desktop uses to open an address in the player's browser.
constexpr const char* OPENER = "xdg-open";

/// The opener can take until the browser has closed, so it is waited for on the side, by a thread
/// that touches nothing but the frame loop's mailbox. If it cannot open the address, the player is
/// told so in the game.
void openOutside(const std::string& url) {
    engine::logLine("open outside: %s", url.c_str());
    const auto tellPlayer = [loop = engine::frameLoop(), url] {
        loop->post([url] {
            engine::logError("%s could not open %s", OPENER, url.c_str());
            engine::showMessageBox("No web browser could open " + url + ".", game::MESSAGE_TITLE);
        });
    };
    pid_t opener = 0;
    try {
        opener = platform::startProgram({OPENER, url});
    } catch (const std::system_error&) {
        tellPlayer();
        return;
    }
    std::thread([opener, tellPlayer] {
        int status = 0;
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR) continue;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) tellPlayer();
    }).detach();
}

/// SDL turns SIGTERM and SIGINT into a quit, which saves what waits first. The closing of the
/// terminal that started the game means the same, unless the game was started with hang-ups
/// ignored, as `nohup` starts it: SDL leaves an ignored SIGTERM or SIGINT alone too.
void quitOnHangUp() {
    struct sigaction given {};
    if (sigaction(SIGHUP, nullptr, &given) == 0 && given.sa_handler == SIG_IGN) return;
    struct sigaction quit {};
    quit.sa_handler = [](int) { raise(SIGTERM); };
    sigemptyset(&quit.sa_mask);
    sigaction(SIGHUP, &quit, nullptr);
}

}  // namespace

void SigningTransport::send(engine::HttpRequest request, Done done) {
    if (*m_server) (*m_server)->sign(request);
    m_carrier->send(std::move(request), [done = std::move(done)](engine::HttpResponse response) {
        response.request.headers.clear();
        done(std::move(response));
    });
}

std::vector<fs::path> assetFolders(const Options& options) {
    std::vector folders{besideProgram("assets")};
    if (!options.assetDir.empty()) folders.insert(folders.begin(), options.assetDir);
    return folders;
}

Program::Program(const Options& options)
    : m_application(game::startUpHook()),
      m_assets(findAssets(options)),
      m_data(options.dataDir),
      m_store(m_data.path() / "store.db"),
      m_window({game::VIEW_NAME, game::DESIGN_SIZE, options.window, m_application.glAttributes(),
                "icon.png"},
               m_assets),
      m_text(m_assets),
      m_audio(m_assets),
      m_pages(besideProgram("morvel-page")),
      m_engine({m_store, m_assets, m_text, m_audio, m_http, m_pages, m_ads, m_video, openOutside,
                addresses(options)},
               std::random_device()()),
      m_loop(m_engine, m_application, m_window) {
    quitOnHangUp();
    m_store.onFailure([loop = engine::frameLoop(), &scenes = m_engine.scenes] {
        loop->post([&scenes] { scenes.end(); });
    });
    m_engine.launch(m_application);
    m_loop.draw();
    m_audio.open();

    if (const auto& damaged = m_store.setAside()) {
        engine::logError("the saved game was damaged; it is kept as %s", damaged->c_str());
        engine::showMessageBox(
            "Your saved game was damaged, so a new one has begun. The old file is "
            "kept as " +
                damaged->filename().string() + ".",
            game::MESSAGE_TITLE);
    }
}

bool Program::run() {
    std::optional<int> told;
    for (;;) {
        m_loop.run();
        const std::size_t waiting = m_store.saveWaiting();
        if (const auto failure = m_store.failure()) {
            throw std::runtime_error(*failure +
                                     ". What the game has shown since it last saved is not saved");
        }
        if (waiting == 0) return true;
        const char* plural = waiting == 1 ? "" : "s";
        // A second quit leaves, unless what waited has been saved in between.
        if (told == m_store.troubles()) {
            engine::logError("quitting with %zu change%s to the saved game unsaved", waiting,
                             plural);
            return false;
        }
        engine::logError("%zu change%s to the saved game not saved yet", waiting, plural);
        engine::showMessageBox(
            "Your latest progress is not saved yet: the saved game cannot be written just now. "
            "It will be, as soon as it can. Quit again to leave without it.",
            game::MESSAGE_TITLE);
        told = m_store.troubles();
        m_engine.scenes.carryOn();
    }
}

std::map<std::string, std::string> Program::addresses(const Options& options) {
    const auto orLocal = [&](const std::string& given, std::string (LocalServer::*local)() const) {
        if (!given.empty()) return given;
        if (!m_server) m_server.emplace(options.dataDir, besideProgram("assets"));
        return (*m_server.*local)();
    };
    return {{game::SCORE_SERVER_ROOT, orLocal(options.scoreServer, &LocalServer::root)},
            {game::BOARD_SERVER_ROOT, orLocal(options.boardServer, &LocalServer::root)},
            {game::STORE_PAGE_ROOT, orLocal(options.storePage, &LocalServer::storePage)}};
}

}  // namespace desktop
