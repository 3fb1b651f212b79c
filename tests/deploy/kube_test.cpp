// The Kubernetes manifest as far as podman plays it (kube play: a Deployment's pod with its
// limits, user and volume; no Service, Ingress or probes of a cluster), and every document of it
// checked against the Kubernetes schemas (kubernetes-models from the npm registry).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sched.h>
#include <unistd.h>

#include "engine.h"
#include "nginx_front.h"
#include "page_client.h"

namespace {

using namespace zelvane::deploy::test;
using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kWork = std::string(ZELVANE_BIN_DIR) + "/deploy";
const std::string kManifest = std::string(ZELVANE_SOURCE_DIR) + "/deploy/kubernetes/zelvane.yaml";

// Replaces the one place `from` stands; false when it is not there once.
bool replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

int host_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

std::string kube(const std::string& words) {
    return "CONTAINERS_CONF='" + kWork + "/containers-kube.conf' podman kube " + words;
}

TEST(Kube, PodmanPlaysTheDeploymentWithItsLimitsAndUser) {
    const std::string reason = skipped_reason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    // the manifest as it stands, but for what podman has no stand-in for: the image from this
    // build, one replica, a name of this run's own and the port on loopback (no Service here)
    std::string manifest = read_all(kManifest);
    const std::string name = "zelvane-test-" + std::to_string(getpid());
    const unsigned short port = free_port("127.0.0.1");
    ASSERT_TRUE(replace_once(manifest, "registry.example/zelvane-web:latest", image()));
    ASSERT_TRUE(replace_once(manifest, "  replicas: 3\n", "  replicas: 1\n"));
    ASSERT_TRUE(replace_once(manifest, "kind: Deployment\nmetadata:\n  name: zelvane-web\n",
                             "kind: Deployment\nmetadata:\n  name: " + name + "\n"));
    ASSERT_TRUE(replace_once(manifest, "              containerPort: 8080\n",
                             "              containerPort: 8080\n              hostPort: " + std::to_string(port) +
                                 "\n              hostIP: 127.0.0.1\n"));
    const std::string file = kWork + "/" + name + ".yaml";
    std::ofstream(file) << manifest;
    struct Down {
        std::string file;
        ~Down() {
            shell(kube("down " + file));
            std::remove(file.c_str());
        }
    } down{file};
    const Ran play = shell(kube("play " + file));
    ASSERT_EQ(play.status, 0) << play.output;

    ASSERT_TRUE(wait_http(port, 20s));
    EXPECT_EQ(http_get("127.0.0.1", port, "/healthz").status, 200) << "the readiness probe's answer";
    EXPECT_EQ(http_get("127.0.0.1", port, "/status").status, 200) << "the liveness probe's answer";
    const std::string container = name + "-pod-0-zelvane-web";
    const std::string log = shell(podman("logs " + container)).output;
    std::smatch seats;
    ASSERT_TRUE(std::regex_search(log, seats, std::regex(R"((\d+) seats \()"))) << log;
    // the limits' four cores hold 32, unless this machine has fewer cores to give
    EXPECT_EQ(std::stoi(seats[1]), std::min(32, 8 * host_cores())) << log;
    EXPECT_NE(log.find("server name " + name + "-pod-0"), std::string::npos) << "the pod's name routes it";
    const Ran looks = shell(podman("inspect --format '{{.Config.User}} {{.HostConfig.ReadonlyRootfs}}' " + container));
    EXPECT_EQ(looks.output, "10001:10001 true\n");
}

TEST(Kube, EveryDocumentFitsTheKubernetesSchema) {
    const Ran check = shell(std::string(ZELVANE_NODE) + " " + ZELVANE_SOURCE_DIR + "/tests/deploy/schema/check.mjs " +
                            kWork + "/npm " + kManifest);
    if (check.status == 77) GTEST_SKIP() << check.output;
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("Deployment zelvane-web: valid"), std::string::npos) << check.output;
}

} // namespace
