// Runs a fuzz harness over kept inputs, file by file, without the fuzzer: the
// seed corpus and the inputs of crashes found and fixed stay in the suite.
//   fuzz_NAME FOLDER|FILE ...

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString place = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(place).isDir()) {
            for (QDirIterator it(place, QDir::Files); it.hasNext();)
                files << it.next();
        } else if (QFileInfo::exists(place)) {
            files << place;
        }
        files.sort();
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return 1;
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   static_cast<size_t>(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
