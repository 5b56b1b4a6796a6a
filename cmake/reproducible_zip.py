"""Packs a folder into a zip that is the same bytes wherever and whenever it is
made: entries in name order, every date the given time (SOURCE_DATE_EPOCH),
no owners, access or change times, and fixed permissions.

    python3 reproducible_zip.py OUTPUT.zip FOLDER EPOCH

FOLDER goes into the zip under its own name."""
import os
import sys
import time
import zipfile


def main(output, folder, epoch):
    # Zip dates are local times of two-second resolution from 1980 on.
    stamp = time.gmtime(max(int(epoch), 315532800))[:6]
    base = os.path.dirname(os.path.abspath(folder))
    paths = []
    for directory, folders, files in os.walk(folder):
        folders.sort()
        paths.append(directory)
        paths.extend(os.path.join(directory, name) for name in sorted(files))
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in paths:
            name = os.path.relpath(os.path.abspath(path), base).replace(os.sep, "/")
            if os.path.isdir(path):
                entry = zipfile.ZipInfo(name + "/", stamp)
                entry.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(entry, b"")
            else:
                entry = zipfile.ZipInfo(name, stamp)
                entry.external_attr = 0o100644 << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as source:
                    archive.writestr(entry, source.read())
    os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: reproducible_zip.py OUTPUT.zip FOLDER EPOCH")
    main(*sys.argv[1:])
