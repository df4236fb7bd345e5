// Fixtures for the exporter tests: small source libraries described album by album, an importer
// connected to a simulated source, and the clone of a filtered album list through any exporter
// (import, export, delete the local files) as the Clone command does it. Used from the test thread.
#pragma once

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibraryCompare.h"
#include "SimAlbums.h"
#include "engines/CExporterBase.h"
#include "engines/CLKImporter.h"

using simfixture::AlbumPlan;
using simfixture::libraryOf;

class ExporterTest : public EngineTest {
  protected:
    static constexpr const char* kDestinationSerial = "DST00000001";

    // Starts a destination serving lib, or fails the test (then null). The albums made there get
    // ids that the source's albums do not have, and a library of the default serial number gets a
    // serial number of its own (a clone refuses a destination that is its source).
    orvosim::SimServer* StartDestination(orvosim::SimLibrary lib,
                                         orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        lib.nextAlbum += 1000;
        if (lib.serialNumber == orvosim::SimLibrary().serialNumber) lib.serialNumber = kDestinationSerial;
        orvosim::SimServer* server = Start(std::move(lib), std::move(faults));
        EXPECT_NE(server, nullptr);
        return server;
    }
    // Starts a destination serving lib (StartDestination), or fails the test; its address, empty
    // when it did not start. A destination that started is also kept in destinations_.
    std::string Destination(orvosim::SimLibrary lib = orvosim::SimLibrary(),
                            orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        orvosim::SimServer* server = StartDestination(std::move(lib), std::move(faults));
        if (server == nullptr) return std::string();
        destinations_.push_back(server);
        return server->options().address;
    }

    // Starts the source serving lib and connects the importer to it, or fails the test.
    void OpenSource(orvosim::SimLibrary lib) {
        source_ = Start(std::move(lib));
        ASSERT_NE(source_, nullptr);
        importer_.ConnectServer(source_->options().address);
    }
    // The source's albums, without their tracks.
    CAlbumList SourceAlbums() {
        CAlbumList albums;
        importer_.GetAlbums(albums);
        return albums;
    }
    // Filters albums through exporter, then imports, exports and deletes each album that is left.
    void Clone(CExporterBase& exporter, CAlbumList& albums) {
        exporter.FilterAlbums(albums);
        importer_.GetAlbumInfo(albums);
        for (CAlbum& album : albums) {
            importer_.ImportAlbum(album);
            exporter.ExportAlbum(album);
            album.GetTracks().DeleteMedia();
        }
    }
    // The source album titled title, with its tracks and their files fetched.
    CAlbum Fetched(const std::string& title) {
        CAlbumList albums = SourceAlbums();
        importer_.GetAlbumInfo(albums);
        for (CAlbum& album : albums) {
            if (album.GetTitle() != title) continue;
            importer_.ImportAlbum(album);
            return album;
        }
        ADD_FAILURE() << "no album " << title;
        return CAlbum();
    }
    // The names of the tracks of lib's album titled title.
    static std::vector<std::string> TrackNames(const orvosim::SimLibrary& lib, const std::string& title) {
        std::vector<std::string> names;
        if (const orvosim::SimAlbum* album = Titled(lib, title)) {
            for (const orvosim::SimTrack& track : album->tracks) names.push_back(track.name);
        }
        return names;
    }

    EngineSink importerSink_;  // the importer's messages stay apart from the exporter's
    CLKImporter importer_{importerSink_, media_.path()};
    orvosim::SimServer* source_ = nullptr;
    std::vector<orvosim::SimServer*> destinations_;  // the destinations started, in order
};
