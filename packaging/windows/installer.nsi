; The Windows installer: both programs, their READMEs and the change log into Program Files, a
; Start-menu entry for the window program, and an uninstaller that takes all of it away again.
; scripts/package-windows calls makensis with STAGE (the folder that holds the files), ICON,
; VERSION (as the file names show it), NUMERIC_VERSION (three numbers) and OUTFILE.
; A 64-bit installer, like the programs it installs: it puts them in the 64-bit Program Files.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh

!define TITLE "Программатор для Nalvik"
; The language file puts the name into its sentences as it stands, in the nominative; where a
; sentence needs another case the text is given here whole.
!define GENITIVE "Программатора для Nalvik"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\NalvikProgrammer"

Name "${TITLE}"
Caption "Установка ${GENITIVE}"
UninstallCaption "Удаление ${GENITIVE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Nalvik Programmer"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\nalvik-programmer.exe"
!define MUI_FINISHPAGE_RUN_TEXT "&Запустить программатор"
!define MUI_FINISHPAGE_TITLE "Завершение работы мастера установки ${GENITIVE}"
!define MUI_FINISHPAGE_TEXT "Установка ${GENITIVE} выполнена.$\r$\n$\r$\nНажмите кнопку $\"Готово$\", чтобы закрыть мастер."
!define MUI_PAGE_HEADER_SUBTEXT "Выберите папку для установки ${GENITIVE}."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Папка для установки ${GENITIVE}:"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт копирование файлов ${GENITIVE}..."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_TEXT "Удаление ${GENITIVE}"
!define MUI_PAGE_HEADER_SUBTEXT "Удаление ${GENITIVE} с компьютера."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${TITLE} будет удалён с компьютера. Нажмите кнопку $\"Удалить$\"."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт удаление файлов ${GENITIVE}..."
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${NUMERIC_VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${TITLE}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка: ${TITLE}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "Nalvik"

Section
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/nalvik-programmer.exe"
    File "${STAGE}/nalvik-flash.exe"
    File "${STAGE}/README-ru.txt"
    File "${STAGE}/README-en.txt"
    File "${STAGE}/CHANGES.rtf"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\nalvik-programmer.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Nalvik"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nalvik-programmer.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${TITLE}.lnk"
    Delete "$INSTDIR\nalvik-programmer.exe"
    Delete "$INSTDIR\nalvik-flash.exe"
    Delete "$INSTDIR\README-ru.txt"
    Delete "$INSTDIR\README-en.txt"
    Delete "$INSTDIR\CHANGES.rtf"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
