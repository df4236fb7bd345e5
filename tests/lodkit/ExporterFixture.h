// Fixtures for the exporter tests: small source libraries described album by album, an importer
// connected to a simulated source, and the clone of a filtered album list through any exporter
// (import, export, delete the local files) as the Clone command does it. Used from the test thread.
#pragma once

#include <string>
#include <vector>

#include "CExporterBase.h"
#include "CLKImporter.h"
#include "EngineFixture.h"
#include "LibraryCompare.h"
#include "SimAlbums.h"

using simfixture::AlbumPlan;

class ExporterTest : public EngineTest {
  protected:
    // A library of the albums in order (simfixture::libraryOf).
    static orvosim::SimLibrary Lib(const std::vector<AlbumPlan>& albums) {
        return simfixture::libraryOf(albums);
    }

    // Starts a destination serving lib, or fails the test (then null). The albums made there get
    // ids that the source's albums do not have.
    orvosim::SimServer* StartDestination(orvosim::SimLibrary lib,
                                         orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        lib.nextAlbum += 1000;
        orvosim::SimServer* server = Start(std::move(lib), std::move(faults));
        EXPECT_NE(server, nullptr);
        return server;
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
    // The album of lib titled title; null when there is none.
    static const orvosim::SimAlbum* Titled(const orvosim::SimLibrary& lib, const std::string& title) {
        for (const orvosim::SimAlbum& album : lib.albums) {
            if (album.title == title) return &album;
        }
        return nullptr;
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
};
