# The message catalog: l10n_gen turns app/l10n/<locale>.msg into the AppLocalizations
# classes and the QML singleton L10n, and warns of every message a locale still lacks.
set(VELTRISA_LOCALES en ar cs de el es fr hi hu id it ja ko nl pl pt ro ru sv th tr uk vi zh zh_Hant)
set(l10n_dir ${CMAKE_CURRENT_SOURCE_DIR}/l10n)
set(l10n_out ${CMAKE_CURRENT_BINARY_DIR}/l10n_generated)

set(l10n_inputs)
set(l10n_outputs ${l10n_out}/app_localizations_gen.h ${l10n_out}/app_localizations_gen.cpp
  ${l10n_out}/l10n_qml.h ${l10n_out}/l10n_qml.cpp)
foreach(loc IN LISTS VELTRISA_LOCALES)
  list(APPEND l10n_inputs ${l10n_dir}/${loc}.msg)
  list(APPEND l10n_outputs ${l10n_out}/app_localizations_${loc}.cpp)
endforeach()

# The generator rewrites only the files whose content changed; the stamp tells the build
# that it ran, so unchanged outputs recompile nothing.
add_custom_command(
  OUTPUT ${l10n_out}/catalog.stamp
  BYPRODUCTS ${l10n_outputs} ${l10n_out}/missing_messages.txt
  COMMAND l10n_gen ${l10n_dir} ${l10n_out} ${VELTRISA_LOCALES}
  COMMAND ${CMAKE_COMMAND} -E touch ${l10n_out}/catalog.stamp
  DEPENDS l10n_gen ${l10n_inputs}
  COMMENT "Generating the message catalog"
  VERBATIM)
add_custom_target(VeltrisaCatalog DEPENDS ${l10n_out}/catalog.stamp)
set_source_files_properties(${l10n_outputs} PROPERTIES GENERATED TRUE SKIP_AUTOUIC ON SKIP_AUTORCC ON)

target_sources(VeltrisaApp PRIVATE ${l10n_outputs})
add_dependencies(VeltrisaApp VeltrisaCatalog)
target_include_directories(VeltrisaApp PUBLIC ${l10n_out})

# Plural categories come from ICU's plural rules.
find_package(ICU REQUIRED COMPONENTS uc i18n)
target_link_libraries(VeltrisaApp PRIVATE ICU::i18n ICU::uc)

# The QML type registration includes each registered header by its file name alone; the
# folders of the QML singletons here (L10n, LanguageSettings, ContentI18n) must be on the path.
target_include_directories(VeltrisaApp PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
