# Every outside package the project needs, read by scripts/deps.sh: the "# apt:" lines are what building and
# running the program needs (scripts/run installs only these), the "# apt-tests:" lines what the tests need
# besides (scripts/test and CI install both). A package added here is installed by the next run of either.
#
# apt: cmake g++ pkg-config ccache
# apt: qt6-base-dev
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
# apt: libsqlite3-dev
find_package(SQLite3 REQUIRED)
# apt: libcurl4-openssl-dev
find_package(CURL REQUIRED)
# apt: libshp-dev
find_package(PkgConfig REQUIRED)
pkg_check_modules(SHAPELIB REQUIRED IMPORTED_TARGET shapelib)
# The test and benchmark libraries: small, and configuring the build looks for them.
# apt: libgtest-dev libgmock-dev
find_package(GTest REQUIRED)
# apt: libbenchmark-dev
find_package(benchmark REQUIRED)
# Running the program and its window tests without a display; the locale test.
# apt: xvfb xauth fonts-dejavu-core fonts-dejavu-extra
# apt-tests: locales
# The clerk's clicks and keys sent to the program run on an X server of a test's own.
# apt-tests: xdotool
# The independent readers and writers the file-format tests check against: SheetJS (tests/package.json,
# installed by scripts/deps.sh with npm ci, run by nodejs), gnumeric's ssconvert and python3-dbf.
# apt-tests: nodejs gnumeric python3-dbf gzip
# The update server of the FTP tests (a local pyftpdlib server).
# apt-tests: python3-pyftpdlib
# The text report tests read the printed PDF back (pdftotext, pdftoppm).
# apt-tests: poppler-utils
# The print server the printing tests start for themselves (cupsd, lpadmin, lpstat; the gziptoany filter), and
# the server's own answer about a job's attributes (ipptool).
# apt-tests: cups-daemon cups-client cups-core-drivers cups-ipp-utils
# The sanitized build's check that its print tests set no address-space limit traces them (strace).
# apt-tests: strace
# The staged-file tests on a FAT disk make one in an image file (mkfs.vfat) and mount it as root, through the
# kernel's FAT driver or, where the kernel has none, through FUSE (fusefat, /dev/fuse).
# apt-tests: dosfstools fusefat
# The staged-name tests' disk of short names is a FUSE file system of the tests' own (shortnamefs).
# apt-tests: libfuse-dev
# The layout check of the sources (scripts/check-format).
# apt-tests: clang-format
