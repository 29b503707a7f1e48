; The peer for the benchmark: the same per-user installer as setup.exe, built
; with NSIS. It carries the same three files and does the same steps: the files
; into the install folder, a desktop and a Start-menu shortcut, the uninstall
; entry, a completion box and the start of the launcher. Its uninstaller asks
; once and removes the same things.
;
; bench/nsis.py builds it twice, with the names, texts, folders and uninstall
; entry it writes from the tests' oracle into the include NAMES:
;   makensis -INPUTCHARSET UTF8 -DNAMES=... -DLAUNCHER_FILE=... -DUNINSTALLER_FILE=... -DICON_FILE=...
;            -DOUTFILE=... [-DSOLID_LZMA] varno.nsi
; NSIS writes an uninstaller of its own (OWN_UNINSTALLER, beside the three
; files); the uninstall entry names that one, since the carried Uninstall.exe
; expects the shortcuts made by our setup and its PowerShell removal.

Unicode true
Target amd64-unicode
!ifdef SOLID_LZMA
  SetCompressor /SOLID lzma
!else
  SetCompress off
!endif

!define OWN_UNINSTALLER "uninst.exe"
!include /CHARSET=UTF8 "${NAMES}"

Name "${PRODUCT}"
Caption "${CAPTION}"
UninstallCaption "${CAPTION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "${INSTALL_DIR}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page instfiles
UninstPage instfiles

Section
  SetOutPath "$INSTDIR"
  File "/oname=${LAUNCHER}" "${LAUNCHER_FILE}"
  File "/oname=${ICON}" "${ICON_FILE}"
  File "/oname=${UNINSTALLER}" "${UNINSTALLER_FILE}"
  WriteUninstaller "$INSTDIR\${OWN_UNINSTALLER}"

  ; The working folder of a shortcut is $OUTDIR, the install folder.
  CreateShortCut "$DESKTOP\${LINK}" "$INSTDIR\${LAUNCHER}" "" "$INSTDIR\${ICON}" 0 \
      SW_SHOWNORMAL "" "${PRODUCT}"
  CreateDirectory "$SMPROGRAMS"
  CreateShortCut "$SMPROGRAMS\${LINK}" "$INSTDIR\${LAUNCHER}" "" "$INSTDIR\${ICON}" 0 \
      SW_SHOWNORMAL "" "${PRODUCT}"

  !insertmacro UNINSTALL_ENTRY

  MessageBox MB_OK|MB_ICONINFORMATION "${COMPLETED}" /SD IDOK
  Exec '"$INSTDIR\${LAUNCHER}"'
SectionEnd

Function un.onInit
  MessageBox MB_YESNO|MB_ICONQUESTION "${CONFIRM}" /SD IDYES IDYES +2
  Abort
FunctionEnd

Section Uninstall
  Delete "$DESKTOP\${LINK}"
  Delete "$SMPROGRAMS\${LINK}"
  DeleteRegKey HKCU "${UNINST_KEY}"
  ; The uninstaller runs from a copy in the temporary folder, so its own folder can go.
  RMDir /r "$INSTDIR"
  RMDir /r "${DATA_DIR}"
  MessageBox MB_OK|MB_ICONINFORMATION "${FAREWELL}" /SD IDOK
SectionEnd
