#pragma once

// A PostgreSQL server of the tests' own: initdb and pg_ctl into a temporary folder, listening
// on a Unix socket in that folder alone (no TCP port), stopped and removed at the end. initdb
// refuses to run as root, so under root the server runs as the unprivileged user "nobody"
// (runuser), in a folder that user owns; the tests connect over the socket as the database's
// superuser "registry_admin".
//
//   PgServer::instance()      the running server, started by PgServerEnvironment
//   server.admin()            a new superuser connection to the "postgres" database
//   server.freshDatabase()    the connection target of a new, empty database
//   server.target(db, role)   the target for a database as a role

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/Connection.h"

class PgServer {
  public:
    static PgServer*& instance() {
        static PgServer* server = nullptr;
        return server;
    }

    // Starts the server; an empty text, or why it could not.
    std::string start() {
        const std::string bin = binDir();
        if (bin.empty()) return "no PostgreSQL server programs under /usr/lib/postgresql";
        std::string pattern = (std::filesystem::temp_directory_path() / "registry-pg-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) return "mkdtemp failed";
        dir_ = pattern;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) return "no user nobody to run the server as";
            if (::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return "chown failed";
            as_ = "runuser -u nobody -- ";
        }
        const std::string data = dir_ + "/data";
        const std::string log = dir_ + "/server.log";
        if (!shell(as_ + bin + "/initdb -D " + data +
                   " -U registry_admin -A trust -E UTF8 --locale=C -N >" + dir_ + "/initdb.log 2>&1")) {
            return "initdb failed: " + slurp(dir_ + "/initdb.log");
        }
        // Only the socket in the folder; no durability wanted of a test's data.
        const std::string options = "-c listen_addresses='' -k " + dir_ +
                                    " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
        if (!shell(as_ + bin + "/pg_ctl -D " + data + " -l " + log + " -w -o \"" + options +
                   "\" start >/dev/null 2>&1")) {
            return "the server did not start: " + slurp(log);
        }
        started_ = true;
        bin_ = bin;
        return {};
    }

    void stop() {
        if (started_) {
            shell(as_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1");
            started_ = false;
        }
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

    std::string target(const std::string& database, const std::string& role = "registry_admin") const {
        return "host=" + dir_ + " user=" + role + " dbname=" + database;
    }

    std::unique_ptr<Connection> admin() const {
        std::string error;
        auto db = Connection::open(target("postgres"), error);
        EXPECT_NE(db, nullptr) << error;
        return db;
    }

    // A new database of its own for one test.
    std::string freshDatabase() {
        const std::string name = "registry_" + std::to_string(++databases_);
        auto db = admin();
        const Result made = db->exec("CREATE DATABASE " + quotedIdentifier(name));
        EXPECT_TRUE(made.ok()) << made.error().message;
        return target(name);
    }
    std::string lastDatabaseName() const { return "registry_" + std::to_string(databases_); }

    const std::string& socketDir() const { return dir_; }

  private:
    static bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The newest installed server's programs.
    static std::string binDir() {
        std::string best;
        int bestVersion = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            const int version = std::atoi(entry.path().filename().c_str());
            if (version > bestVersion && std::filesystem::exists(entry.path() / "bin/initdb")) {
                bestVersion = version;
                best = (entry.path() / "bin").string();
            }
        }
        return best;
    }

    std::string dir_;
    std::string bin_;
    std::string as_;
    bool started_ = false;
    int databases_ = 0;
};

// Starts the server before the first test and stops it after the last.
class PgServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string failure = server_.start();
        ASSERT_EQ(failure, "") << "cannot start a PostgreSQL server for the tests";
        PgServer::instance() = &server_;
    }
    void TearDown() override {
        server_.stop();
        PgServer::instance() = nullptr;
    }

  private:
    PgServer server_;
};
