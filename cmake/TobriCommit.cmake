# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# The commit that a tarball was made from: git archive fills these in
# (export-subst in .gitattributes). In a checkout they stay as written,
# and git itself knows the commit (cmake/TobriVersion.cmake).
set(TOBRI_COMMIT "$Format:%H$")
set(TOBRI_COMMIT_TIME "$Format:%ct$")
