; Lumo's installer, built by makensis from the files of the portable zip (dist/CMakeLists.txt):
;   makensis -DVERSION=1.0.0.0 -DSTAGE=<folder with lumo.exe> -DOUTFILE=<setup.exe>
;            -DICON=<lumo.ico> -DINSTANCE_MUTEX=<Lumo's single-instance mutex> lumo.nsi
;
; Per user: Lumo's settings live in the user's own registry, so the program goes into the
; user's own program folder, with the user's Start menu entry and the user's entry under Apps,
; and no administrator rights are asked for. The uninstaller removes exactly that and keeps the
; settings unless their removal is chosen on its components page (or with /REMOVESETTINGS).
;
; While Lumo runs, its program file can be neither replaced nor removed. Both ask the user to
; close it first, or end silently with exit code 2, before they change anything; and the entry
; under Apps, with its version, is written only once every file is in place, so that it never
; names a version whose files are not there.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define PRODUCT "Lumo"
!define PUBLISHER "Orvanta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumo"
!define SETTINGS_KEY "Software\Orvanta\Lumo"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lumo"
; An upgrade goes where the first install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumo.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "Lumo's program files, its Start menu entry and its entry under Apps are removed; the snapshots you took (Pictures\Lumo) are kept. Tick Settings to remove your cameras, passwords and preferences as well."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2024 ${PUBLISHER}"

; Lumo holds its single-instance mutex for as long as it runs.
!macro LUMO_CLOSED_FUNCTION un
; $0 becomes 1 once no Lumo runs, or 0 when the user gives up (silently: at once).
Function ${un}LumoClosed
  Push $1
  Push $2
  StrCpy $0 1
  check:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r1 ?e'
    Pop $2
    ${If} $1 P<> 0
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $2 running
    ${ElseIf} $2 = 5
      ; ERROR_ACCESS_DENIED: the mutex is there, made by a Lumo with more rights than ours.
      StrCpy $2 running
    ${EndIf}
    ${If} $2 == running
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${un}LumoRunning)" /SD IDCANCEL IDRETRY check
      StrCpy $0 0
    ${EndIf}
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro LUMO_CLOSED_FUNCTION ""
!insertmacro LUMO_CLOSED_FUNCTION "un."

LangString LumoRunning ${LANG_ENGLISH} "Lumo is running, so it cannot be updated.$\r$\n$\r$\nClose Lumo (File > Exit and save keeps its window places), then choose Retry. Cancel ends the setup and leaves everything as it is."
LangString un.LumoRunning ${LANG_ENGLISH} "Lumo is running, so it cannot be removed.$\r$\n$\r$\nClose Lumo (File > Exit and save keeps its window places), then choose Retry. Cancel ends the uninstaller and leaves Lumo installed."

Function .onInit
  Call LumoClosed
  ${If} $0 = 0
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

Section "Lumo"
  ; Lumo may have been started while the pages were shown.
  Call LumoClosed
  ${If} $0 = 0
    SetErrorLevel 2
    Abort "Lumo is running; nothing was changed."
  ${EndIf}

  ClearErrors
  SetOutPath "$INSTDIR"
  File "${STAGE}\lumo.exe"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Not every file could be written; the entry under Apps was left as it was."
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\Lumo.lnk" "$INSTDIR\lumo.exe" "" "$INSTDIR\lumo.exe" 0 \
    SW_SHOWNORMAL "" "Live pictures from network cameras"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "-un.Program"
  Call un.LumoClosed
  ${If} $0 = 0
    SetErrorLevel 2
    Abort "Lumo is running; nothing was removed."
  ${EndIf}
  ; The program first: a Lumo that holds it (started by another way in the meantime) keeps
  ; everything in place.
  Delete "$INSTDIR\lumo.exe"
  ${If} ${FileExists} "$INSTDIR\lumo.exe"
    SetErrorLevel 2
    Abort "lumo.exe could not be removed; nothing else was removed."
  ${EndIf}
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licenses\*.*"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: anything the user put there stays.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lumo.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Settings" UnSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Orvanta"
SectionEnd

LangString DESC_UnSettings ${LANG_ENGLISH} "Your cameras, passwords, window places and preferences (HKEY_CURRENT_USER\${SETTINGS_KEY})."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSettings} $(DESC_UnSettings)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

; uninstall.exe /REMOVESETTINGS ticks Settings, so a silent uninstall (/S) can remove them too.
Function un.onInit
  Call un.LumoClosed
  ${If} $0 = 0
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSettings}
  ${EndIf}
FunctionEnd
