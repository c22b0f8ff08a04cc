/*
 * Holds the fixed language table from which the panel fills both of its language boxes.
 */
#pragma once

#include <array>

// The languages the translator offers on both sides, in the order shown: the
// display text (never translated) and the service's code for it.
struct TranslationLanguage
{
    // Also serves as a lookup key: the panel finds its starting languages by the names "English"
    // and "Spanish", so renaming those entries means changing the panel too.
    const char *name;
    // Goes into the request's language pair unescaped, as in "en|es", so it must be plain ASCII.
    const char *code;
};

// The size is written out: a new entry needs a higher count to compile, and a count too high
// leaves entries with null pointers.
inline constexpr std::array<TranslationLanguage, 37> translationLanguages { {
        { "Arabic", "ar" },
        { "Bulgarian", "bg" },
        { "Catalan", "ca" },
        { "Chinese Simplified", "zh-CN" },
        { "Chinese Traditional", "zh-TW" },
        { "Czech", "cs" },
        { "Danish", "da" },
        { "Dutch", "nl" },
        { "English", "en" },
        { "Estonian", "et" },
        { "Finnish", "fi" },
        { "French", "fr" },
        { "German", "de" },
        { "Greek", "el" },
        { "Haitian Creole", "ht" },
        { "Hebrew", "he" },
        { "Hindi", "hi" },
        { "Hungarian", "hu" },
        { "Indonesian", "id" },
        { "Italian", "it" },
        { "Japanese", "ja" },
        { "Korean", "ko" },
        { "Latvian", "lv" },
        { "Lithuanian", "lt" },
        { "Norwegian", "no" },
        { "Polish", "pl" },
        { "Portuguese", "pt" },
        { "Romanian", "ro" },
        { "Russian", "ru" },
        { "Slovak", "sk" },
        { "Slovenian", "sl" },
        { "Spanish", "es" },
        { "Swedish", "sv" },
        { "Thai", "th" },
        { "Turkish", "tr" },
        { "Ukrainian", "uk" },
        { "Vietnamese", "vi" },
} };
