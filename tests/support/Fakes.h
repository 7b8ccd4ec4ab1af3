#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "platform/storage/AssetFolders.h"

// Services that only remember what they were asked.
namespace tests {

using Lines = std::vector<std::string>;

class MemoryStore : public engine::KeyValueStore {
public:
    int getInt(const std::string& key, int fallback) override { return get(key, fallback); }
    std::string getString(const std::string& key, const std::string& fallback) override {
        return get(key, fallback);
    }
    void setInt(const std::string& key, int value) override { set(key, value); }
    void setString(const std::string& key, const std::string& value) override { set(key, value); }
    void transact(const Change& change) override {
        const std::scoped_lock lock(m_mutex);
        change(*this);
    }

private:
    template <class T>
    T get(const std::string& key, const T& fallback) {
        const std::scoped_lock lock(m_mutex);
        const auto entry = m_values.find(key);
        const T* value = entry == m_values.end() ? nullptr : std::get_if<T>(&entry->second);
        return value != nullptr ? *value : fallback;
    }
    template <class T>
    void set(const std::string& key, const T& value) {
        const std::scoped_lock lock(m_mutex);
        m_values[key] = value;
    }

    std::recursive_mutex m_mutex;
    std::map<std::string, std::variant<int, std::string>> m_values;
};

/// The built assets, with any property list replaced that a test likes.
class TestAssets : public platform::AssetFolders {
public:
    using AssetFolders::AssetFolders;

    engine::Dictionary readDictionary(const std::string& name) const override {
        ++reads;
        return replaced.contains(name) ? replaced.at(name) : AssetFolders::readDictionary(name);
    }
    std::optional<engine::PixelRect> pictureBounds(const std::string& name) const override {
        ++reads;
        return AssetFolders::pictureBounds(name);
    }

    std::map<std::string, engine::Dictionary> replaced;
    mutable int reads = 0;
};

/// Paints every text as a small blank; the frame that a label makes of it bears the text as its
/// name.
class BlankText : public engine::TextPainter {
public:
    engine::Image paint(const std::string& text, const engine::TextStyle&) override {
        return text.empty() ? engine::Image{} : engine::Image{2, 2, {0, 0, 0, 0}};
    }
};

/// Records effects by their short names, "getastar" for "moravelkin_getastar.wav", and the music as
/// "music on" and "music off".
class RecordedAudio : public engine::AudioEngine {
public:
    void preloadEffect(const std::string& file) override { preloaded.push_back(file); }
    void playEffect(const std::string& file) override {
        const std::size_t start = file.find('_') + 1;
        played.push_back(file.substr(start, file.rfind('.') - start));
    }
    void preloadMusic(const std::string& file) override { preloaded.push_back(file); }
    void playMusic(const std::string&) override { played.emplace_back("music on"); }
    void setMusicVolume(float value) override { volume = value; }
    void stopMusic() override { played.emplace_back("music off"); }

    Lines preloaded;
    Lines played;
    float volume = 1;
};

/// Holds each request until the test answers it.
class HeldHttp : public engine::HttpTransport {
public:
    struct Exchange {
        engine::HttpRequest request;
        Done done;

        void reply(std::string body, long status = 200) const {
            done({request, true, status, std::move(body), ""});
        }
        void fail(std::string error) const { done({request, false, 0, "", std::move(error)}); }
    };

    void send(engine::HttpRequest request, Done done) override {
        sent.push_back({std::move(request), std::move(done)});
    }

    std::vector<Exchange> sent;
};

/// Holds each page load until the test finishes it, even one that has been abandoned: on a real
/// thread the end can be on its way at that moment.
class HeldPages : public engine::PageRenderer {
public:
    struct Request {
        std::string url;
        Done done;
    };

    std::unique_ptr<Load> load(const std::string& url, int, int, Done done) override {
        loads.push_back({url, std::move(done)});
        return std::make_unique<Load>();
    }

    static engine::Page page(int height, std::vector<engine::Page::Link> links = {}) {
        constexpr int WIDTH = 640;
        return {{WIDTH, height, std::vector<std::uint32_t>(std::size_t{WIDTH} * height)},
                std::move(links)};
    }

    std::vector<Request> loads;
};

}  // namespace tests
