; The peer for the benchmark: the same per-user installer as setup.exe, built
; with NSIS. It carries the same three files and does the same steps: the files
; into %LOCALAPPDATA%\Programs\Varno Tavik Razazo, a desktop and a Start-menu
; shortcut, the uninstall entry, a completion box and the start of the launcher.
; Its uninstaller asks once and removes the same things.
;
; bench.sh builds it twice:
;   makensis -INPUTCHARSET UTF8 -DLAUNCHER=... -DUNINSTALLER=... -DICON=... -DOUTFILE=... [-DSOLID_LZMA] varno.nsi
; NSIS writes an uninstaller of its own (uninst.exe, beside the three files);
; the uninstall entry names that one, since the carried Uninstall.exe expects
; the shortcuts made by our setup and its PowerShell removal.

Unicode true
Target amd64-unicode
!ifdef SOLID_LZMA
  SetCompressor /SOLID lzma
!else
  SetCompress off
!endif

!define PRODUCT "Varno Tavik Varere"
!define FOLDER "Varno Tavik Razazo"
!define LINK "Varno Tavik Varere.lnk"
!define DONE_1 "Instalação concluída!"
!define DONE_2 "O atalho com a logo Varno foi criado na Área de Trabalho."
!define DONE_3 "O Painel de Varere abrirá exclusivamente no Google Chrome."
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VarnoTavikRazazo"

Name "${PRODUCT}"
Caption "${PRODUCT}"
UninstallCaption "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${FOLDER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page instfiles
UninstPage instfiles

Section
  SetOutPath "$INSTDIR"
  File "/oname=Varno Tavik Razazo.exe" "${LAUNCHER}"
  File "/oname=varno-tavik.ico" "${ICON}"
  File "/oname=Uninstall.exe" "${UNINSTALLER}"
  WriteUninstaller "$INSTDIR\uninst.exe"

  ; The working folder of a shortcut is $OUTDIR, the install folder.
  CreateShortCut "$DESKTOP\${LINK}" "$INSTDIR\Varno Tavik Razazo.exe" "" "$INSTDIR\varno-tavik.ico" 0 \
      SW_SHOWNORMAL "" "${PRODUCT}"
  CreateDirectory "$SMPROGRAMS"
  CreateShortCut "$SMPROGRAMS\${LINK}" "$INSTDIR\Varno Tavik Razazo.exe" "" "$INSTDIR\varno-tavik.ico" 0 \
      SW_SHOWNORMAL "" "${PRODUCT}"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "1.0.1"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "Varno Studios"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\varno-tavik.ico"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1

  MessageBox MB_OK|MB_ICONINFORMATION "${DONE_1}$\n$\n${DONE_2}$\n${DONE_3}" /SD IDOK
  Exec '"$INSTDIR\Varno Tavik Razazo.exe"'
SectionEnd

Function un.onInit
  MessageBox MB_YESNO|MB_ICONQUESTION "Deseja remover o Varno Tavik Varere deste computador?" /SD IDYES IDYES +2
  Abort
FunctionEnd

Section Uninstall
  Delete "$DESKTOP\${LINK}"
  Delete "$SMPROGRAMS\${LINK}"
  DeleteRegKey HKCU "${UNINST_KEY}"
  ; The uninstaller runs from a copy in the temporary folder, so its own folder can go.
  RMDir /r "$INSTDIR"
  RMDir /r "$LOCALAPPDATA\${FOLDER}"
  MessageBox MB_OK|MB_ICONINFORMATION "Aplicativo removido. Obrigado por usar o Varno Tavik." /SD IDOK
SectionEnd
